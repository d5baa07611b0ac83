/**
 * The preferences dialog, the help and about boxes and the file-association texts of the message
 * table: English, then Chinese.
 */
export const SETTINGS_ROWS = {
  'settings.title': ['Preferences', '偏好设置'],
  'settings.general': ['General', '常规'],
  'settings.language': ['Language', '界面语言'],
  'settings.fontSize': ['Font size', '字号'],
  'settings.fontSizeHint': [
    'Applies to the editor, the source pane and printing. Ctrl/⌘ + mouse wheel also changes it.',
    '作用于编辑区、源码区和打印。也可以按住 Ctrl/⌘ 滚动鼠标滚轮调整。',
  ],
  'settings.fontSmall': ['Small', '小'],
  'settings.fontNormal': ['Normal', '标准'],
  'settings.fontLarge': ['Large', '大'],
  'settings.fontXLarge': ['Extra large', '特大'],
  'settings.editorMargin': ['Editor margin', '编辑区边距'],
  'settings.editorMarginAuto': ['Automatic', '自动'],
  'settings.editorMarginHint': [
    'Space on each side of the text, in pixels (0–240). Leave empty to let the window decide.',
    '正文两侧的留白，单位像素（0–240）。留空则随窗口宽度自动调整。',
  ],
  'settings.markdownLimit': ['Markdown open limit', 'Markdown 打开上限'],
  'settings.markdownLimitHint': [
    'Larger Markdown files ask before they are opened.',
    '超过这个大小的 Markdown 文件会先询问再打开。',
  ],
  'settings.textLimit': ['Text file open limit', '文本文件打开上限'],
  'settings.textLimitHint': [
    'Larger plain-text files ask before they are opened.',
    '超过这个大小的纯文本文件会先询问再打开。',
  ],
  'settings.limitUnit': ['MB', 'MB'],
  'settings.defaultApp': ['Default app', '默认应用'],
  'settings.defaultAppNone': ['Zarvel is not the default app', '澄页还不是默认应用'],
  'settings.defaultAppPartial': [
    'Zarvel opens {done} of {total} extensions',
    '部分扩展名指向澄页（{done}/{total}）',
  ],
  'settings.defaultAppDone': [
    'Default app ({done}/{total} extensions)',
    '已是默认应用（{done}/{total} 个扩展名）',
  ],
  'settings.defaultAppHint': [
    'Makes Zarvel open .md and .markdown files when you double-click them.',
    '让双击 .md 和 .markdown 文件时用澄页打开。',
  ],
  'settings.defaultAppSet': ['Set as default', '设为默认应用'],
  'settings.defaultAppOpened': [
    'System settings are open: choose Zarvel there.',
    '已打开系统设置，请在其中选择澄页。',
  ],
  'settings.defaultAppApplied': ['Zarvel is now the default app', '澄页已成为默认应用'],
  'settings.defaultAppFailed': [
    'Could not open the system settings for default apps.',
    '无法打开系统的默认应用设置。',
  ],
  'settings.openWith': ['“Open With” entry', '打开方式'],
  'settings.openWithClear': ['Remove the entry', '移除打开方式'],
  'settings.openWithClearHint': [
    'Removes Zarvel from the “Open With” list of Markdown files.',
    '把澄页从 Markdown 文件的“打开方式”列表中移除。',
  ],
  'settings.charts': ['Diagrams and charts', '图表'],
  'settings.chartsIntro': [
    'Code blocks in these languages are drawn as diagrams.',
    '下列语言的代码块会绘制成图表。',
  ],
  'settings.engine': ['Engine', '引擎'],
  'settings.enabled': ['On', '启用'],
  'settings.langs': ['Code block languages', '代码块语言'],
  'settings.langsHint': [
    'Separate several names with commas or spaces.',
    '多个名称用逗号或空格分隔。',
  ],
  'settings.conflict': [
    'The alias “{lang}” is claimed by several enabled engines; the earlier one in the list wins.',
    '别名“{lang}”被多个启用的引擎占用，生效的是列表中靠前的那个。',
  ],
  'settings.restoreAll': ['Restore all defaults', '全部恢复默认'],
  'settings.scriptNote': [
    'Diagram scripts run only inside the diagram; they cannot reach your files.',
    '图表脚本只在图表内部运行，无法访问你的文件。',
  ],
  'settings.modelViewer': ['3D models', '3D 模型'],
  'settings.modelViewerEnabled': ['Show 3D models', '显示 3D 模型'],
  'settings.modelViewerHint': [
    'Off: .glb models appear as links, which saves memory.',
    '关闭后 .glb 模型以链接显示，可以节省内存。',
  ],
  'settings.shortcuts': ['Keyboard shortcuts', '快捷键'],
  'settings.shortcutsHint': [
    'Click “Change”, then press the new combination. Ctrl/⌘ is required.',
    '点“修改”后按下新的组合键，必须包含 Ctrl/⌘。',
  ],
  'settings.shortcutChange': ['Change', '修改'],
  'settings.shortcutCancel': ['Cancel', '取消'],
  'settings.shortcutDefault': ['Default', '恢复默认'],
  'settings.shortcutListening': ['Press a combination…', '请按下组合键…'],
  'settings.shortcutUnset': ['None', '未设置'],
  'settings.shortcutReserved': [
    'That combination is reserved by the system (undo, cut, copy, paste, select all).',
    '这个组合键由系统固定使用（撤销、剪切、复制、粘贴、全选），不能改。',
  ],
  'settings.shortcutConflict': [
    'That combination is already used by “{action}”. Pick another.',
    '这个组合键已用于「{action}」，请换一个。',
  ],
  'settings.shortcutNeedMod': [
    'A shortcut needs Ctrl/⌘ plus a regular key.',
    '快捷键必须包含 Ctrl/⌘ 和一个普通键。',
  ],
  'settings.shortcutTakeover': [
    'That combination is used by “{action}”. Taking it means you must set a new shortcut for it.',
    '这个组合键已用于「{action}」。占用后需要为它重新设置按键。',
  ],
  'settings.shortcutTakeoverConfirm': ['Take it', '占用'],
  'settings.shortcutTakeoverHint': [
    'Setting a new shortcut for “{action}”. Press Esc to discard and roll back.',
    '正在为「{action}」重新设置按键；Esc 放弃并回滚。',
  ],
  'settings.restoreShortcuts': ['Restore default shortcuts', '恢复默认快捷键'],

  'openWith.done': ['Added to “Open With”: {target}', '已加入打开方式：{target}'],
  'openWith.failed': ['Could not add Zarvel to “Open With”.', '无法加入打开方式。'],
  'openWith.cleared': ['Removed from “Open With”', '已移除打开方式'],
  'openWith.clearFailed': ['Could not remove the “Open With” entry.', '无法移除打开方式。'],

  'landing.setDefault': ['Open Markdown files with Zarvel', '用澄页打开 Markdown 文件'],
  'landing.setDefaultLater': ['Not now', '以后再说'],

  'help.usageTitle': ['How to use Zarvel', '澄页操作说明'],
  'help.aboutTitle': ['About Zarvel', '关于澄页'],
  'help.close': ['Close', '关闭'],
  'help.usageIntro': [
    'Zarvel edits Markdown as a finished page. Text it cannot edit is kept exactly as written.',
    '澄页把 Markdown 当作排好的页面来编辑，无法编辑的内容会原样保留。',
  ],
  'help.usageOnline': ['More help online', '在线帮助'],
  'help.usageModes': [
    'Modes: Edit for the page, Source for the raw text, Split for both side by side, Read for reading only.',
    '模式：编辑模式改排版，源码模式改原文，混合模式两者并排，浏览模式只读。',
  ],
  'help.usageShortcuts': [
    'Shortcuts are listed and can be changed in Preferences.',
    '快捷键可以在「偏好设置」中查看和修改。',
  ],
  'help.usageEditing': [
    'Type Markdown marks such as # or ** and they turn into formatting as you write.',
    '输入 #、** 等 Markdown 标记，会随手变成对应的格式。',
  ],
  'help.usageBlock': [
    'Formulas, diagrams and code blocks: click one to edit its source.',
    '公式、图表和代码块：点一下即可编辑源码。',
  ],
  'help.usageFile': [
    'Files: open a file or a folder; changes on disk are noticed and offered for reloading.',
    '文件：可以打开文件或文件夹；磁盘上的改动会被发现并提示重新加载。',
  ],
  'help.usageView': [
    'View: the sidebar shows the folder, the outline and search; the theme follows the View menu.',
    '视图：侧栏显示文件夹、大纲和搜索；主题在「视图」菜单中选择。',
  ],
  'help.usageListTask': [
    'Lists and tasks: Tab indents, Shift+Tab outdents, a click ticks a task.',
    '列表和任务：Tab 缩进，Shift+Tab 取消缩进，点击勾选任务。',
  ],
  'help.usageCode': [
    'Code: choose the language in the block’s corner; Ctrl/⌘ + ; comments a line.',
    '代码：在代码块角上选择语言；Ctrl/⌘ + ; 切换行注释。',
  ],
  'help.usageImage': [
    'Images: paste or drop them; they are saved beside the document.',
    '图片：粘贴或拖入即可，会保存到文档旁边。',
  ],
  'help.aboutBody': ['{name} · {tagline}', '{name} · {tagline}'],
  'help.aboutDesc': [
    'A Markdown editor that keeps your text as you wrote it.',
    '保留原文的 Markdown 编辑器。',
  ],
  'help.aboutVersion': ['Version {version}', '版本 {version}'],
  'help.aboutLicense': ['Built with open-source software.', '基于开源软件构建。'],
} as const satisfies Record<string, readonly [string, string]>;
