import { FEATURE_ROWS } from './messages-features';
import { MENU_ROWS } from './messages-menu';
import { SETTINGS_ROWS } from './messages-settings';
import { SIDEBAR_ROWS } from './messages-sidebar';
import { VIEW_ROWS } from './messages-views';

/**
 * The interface texts, one row per key: the English text, then the Chinese.
 * Rows are grouped by the key's area; every visible text comes from here.
 */
const ROWS = {
  ...SIDEBAR_ROWS,
  ...VIEW_ROWS,
  ...MENU_ROWS,
  ...SETTINGS_ROWS,
  ...FEATURE_ROWS,

  // The badge and status cell shown when the UI runs without the desktop host.
  'app.browserMode': ['Browser mode', '浏览器模式'],
  'status.browser': [
    'Browser preview: documents live in this browser’s local storage',
    '浏览器预览：文档保存在本浏览器的本地存储中',
  ],

  // The source pane and its search panel.
  'source.aria': ['Source mode', '源码模式'],
  'source.find': ['Find', '查找'],
  'source.replace': ['Replace', '替换'],
  'source.findNext': ['next', '下一个'],
  'source.findPrevious': ['previous', '上一个'],
  'source.findAll': ['all', '全部'],
  'source.matchCase': ['match case', '区分大小写'],
  'source.byWord': ['by word', '全词匹配'],
  'source.regexp': ['regexp', '正则表达式'],
  'source.replaceOne': ['replace', '替换'],
  'source.replaceAll': ['replace all', '全部替换'],
  'source.close': ['close', '关闭'],
  'source.goToLine': ['Go to line', '跳到行'],
  'source.go': ['go', '跳转'],
  'source.currentMatch': ['current match', '当前匹配'],
  'source.onLine': ['on line', '位于行'],
  'source.replacedOne': ['replaced match on line $', '已替换第 $ 行的匹配'],
  'source.replacedMany': ['replaced $ matches', '已替换 $ 处匹配'],
  'source.selectionDeleted': ['Selection deleted', '选区已删除'],
  'source.controlCharacter': ['Control character', '控制字符'],

  // Shown once after the page had to be loaded again because it stopped.
  'app.pageRestarted': [
    'The editor page stopped unexpectedly and was loaded again. Changes that were not saved before that moment could not be kept; the files on disk are unchanged.',
    '编辑页面意外停止，已重新载入。此前尚未保存的改动未能保留；磁盘上的文件没有改变。',
  ],
  'app.pageRestartedMemory': [
    'The editor page ran out of memory and was loaded again. Changes that were not saved before that moment could not be kept; the files on disk are unchanged.',
    '编辑页面内存不足，已重新载入。此前尚未保存的改动未能保留；磁盘上的文件没有改变。',
  ],

  'dialog.textFiles': ['Text files', '文本文件'],
  'dialog.allFiles': ['All files', '所有文件'],
  // Titles of the native file dialogs.
  'dialog.openTitle': ['Open', '打开'],
  'dialog.openFolderTitle': ['Open folder', '打开文件夹'],
  'dialog.saveTitle': ['Save', '保存'],

  'export.filterHtml': ['HTML page', 'HTML 网页'],
  // Texts inside rendered documents: the footnote list's title, the contents entry of an empty heading.
  'export.footnotesTitle': ['Footnotes', '脚注'],
  'export.untitledHeading': ['(Untitled)', '（无标题）'],
  'export.filterPdf': ['PDF document', 'PDF 文档'],
  'export.filterDocx': ['Word document', 'Word 文档'],
  'export.filterPng': ['PNG image', 'PNG 图片'],

  'browser.openPrompt': [
    'Document to open from the browser store (a new path creates an empty document):',
    '要打开的文档路径（浏览器本地存储；新路径会创建空文档）：',
  ],
  'browser.savePrompt': [
    'Save as (path in the browser store):',
    '另存为（浏览器本地存储中的路径）：',
  ],
  'browser.exportPrompt': [
    'File name for the export (the browser downloads it):',
    '导出文件名（由浏览器下载）：',
  ],
  'browser.folderPrompt': [
    'Folder in the browser store (leave empty for the root):',
    '浏览器本地存储中的文件夹（留空表示根目录）：',
  ],

  // The rich editor's prompt box for a link address.
  'preview.linkPrompt': ['Link URL', '链接地址'],

  'error.not_found': ['Path not found: {path}', '路径不存在：{path}'],
  'error.not_permitted': ['Path is not authorized: {path}', '路径未获授权，拒绝访问：{path}'],
  'error.not_a_file': ['Not a regular file: {path}', '不是普通文件：{path}'],
  'error.invalid_utf8': [
    'Content is not valid UTF-8 (UTF-8 only): {path}',
    '内容不是有效 UTF-8（只支持 UTF-8）：{path}',
  ],
  'error.conflict': [
    'The file changed on disk (expected mtime {expected}, found {actual})',
    '磁盘文件已被外部修改（期望 mtime {expected}，实际 {actual}）',
  ],
  'error.too_large': [
    'File too large ({size} bytes, limit {limit}): {path}',
    '文件过大（{size} 字节，上限 {limit} 字节）：{path}',
  ],
  'error.open_too_large': [
    '“{path}” is {size}, above the {limit} open limit. It was not loaded to avoid a long freeze; the file was not changed. Open it in an external editor or split it first, or adjust the size limit in Preferences.',
    '「{path}」大小为 {size}，超过 {limit} 的打开上限。为避免长时间卡住，已停止载入，文件未被修改。请用外部编辑器查看或拆分后再打开，或在「偏好设置」中调整大小上限。',
  ],
  'error.short_write': [
    'Save cancelled: the body has {expected} characters but the text prepared for disk has only {actual}. Your file was left untouched — save again or use Save As.',
    '保存已取消：正文有 {expected} 字符，但准备写出的内容只剩 {actual} 字符。文件未被改动，请重新保存或改用另存为',
  ],
  'error.unsupported_image': [
    'Not a displayable image type: {path}',
    '不是可显示的图片类型：{path}',
  ],
  'error.unsupported_model': [
    'Not a displayable 3D model (only .glb is supported): {path}',
    '不是可显示的 3D 模型（仅支持 .glb）：{path}',
  ],
  'error.io': ['{operation} failed: {detail}', '{operation} 失败：{detail}'],
  'error.unknown': ['Operation failed: {detail}', '操作失败：{detail}'],

  // The document manager: tabs, saving, conflicts and questions.
  'app.productName': ['Zarvel', 'Zarvel'],
  'app.landingTitle': ['澄页 · Zarvel', '澄页 · Zarvel'],
  'app.landingTagline': ['Write freely, and it becomes a page', '随笔成页'],
  'app.landingHint': [
    'Open a .md file with {accel}, or pick up a recent note.',
    '用 {accel} 打开一个 .md 文件，或从最近的笔记继续。',
  ],
  'app.untitled': ['Untitled', '未命名'],
  'app.noFile': ['No file open', '未打开文件'],
  'app.dirtyTip': ['Unsaved changes', '有未保存的修改'],
  'app.nothingToSave': ['No changes', '无改动'],
  'app.parseFailed': [
    'This text cannot be parsed for editing. Opened in source mode; saving writes the raw text back unchanged.',
    '正文无法解析为可编辑文档：已用源码模式打开，保存会原样写回原文',
  ],
  'app.externalChange': ['The file changed on disk', '磁盘文件已被外部修改'],
  'app.dismiss': ['Dismiss', '关闭'],
  'app.unsavedTitle': ['Unsaved changes', '未保存的修改'],
  'app.unsavedBody': [
    '“{name}” has unsaved changes. Save before continuing?',
    '「{name}」有未保存的修改。要先保存吗？',
  ],
  'app.dontSave': ['Don’t save', '不保存'],
  'app.cancel': ['Cancel', '取消'],
  'app.saveAll': ['Save all', '全部保存'],
  'app.closeManyTitle': ['Close multiple documents', '关闭多个文档'],
  'app.closeManyBody': [
    '{count} of them have unsaved changes: {names}. Save them first?',
    '其中 {count} 个有未保存的修改：{names}。要保存这些修改吗？',
  ],
  'app.listSeparator': [', ', '、'],
  'app.savedAsPlainText': [
    'Saved as plain text: source mode only. Save as .md to get the rich editor back.',
    '已存为纯文本：只用源码模式编辑，另存为 .md 后可切换排版',
  ],
  'app.savedAsMarkdown': [
    'Saved as Markdown: edit, read and split modes are available now.',
    '已存为 Markdown：现在可以切换编辑 / 浏览 / 混合模式',
  ],
  'app.formatNotApplicable': [
    'This format does not apply to the current selection',
    '当前选区不适用这个格式',
  ],
  'app.linkRefused': ['Not opened: {href}', '未打开：{href}'],
  'app.anchorMissing': ['Anchor not found: {href}', '找不到锚点：{href}'],

  'menu.new': ['New', '新建'],
  'menu.open': ['Open…', '打开…'],
  'menu.save': ['Save', '保存'],
  'menu.saveAs': ['Save As…', '另存为…'],
  'menu.undo': ['Undo', '撤销'],
  'menu.redo': ['Redo', '重做'],
  'menu.cut': ['Cut', '剪切'],
  'menu.copy': ['Copy', '复制'],
  'menu.paste': ['Paste', '粘贴'],
  'menu.selectAll': ['Select All', '全选'],
  'menu.find': ['Find…', '查找…'],
  'menu.findReplace': ['Find and Replace…', '查找和替换…'],
  'menu.newHint': ['New document ({accel})', '新建文档（{accel}）'],
  'menu.openHint': ['Open a file ({accel})', '打开文件（{accel}）'],
  'menu.saveHint': ['Save ({accel})', '保存（{accel}）'],
  'menu.undoHint': ['Undo ({accel})', '撤销（{accel}）'],
  'menu.redoHint': ['Redo ({accel})', '重做（{accel}）'],

  'format.groupLabel': ['Format', '格式'],
  'format.heading1': ['Heading 1', '一级标题'],
  'format.heading2': ['Heading 2', '二级标题'],
  'format.bold': ['Bold', '加粗'],
  'format.italic': ['Italic', '斜体'],
  'format.strike': ['Strikethrough', '删除线'],
  'format.code': ['Inline code', '行内代码'],
  'format.link': ['Link', '链接'],
  'format.quote': ['Quote', '引用'],
  'format.bulletList': ['Bulleted list', '无序列表'],
  'format.orderedList': ['Numbered list', '有序列表'],
  'format.taskList': ['Task list', '任务列表'],
  'format.codeBlock': ['Code block', '代码块'],

  'status.unsaved': ['Unsaved', '未保存'],
  'status.saved': ['Saved', '已保存'],
  'status.lineColumn': ['Ln {line}, Col {column}', '第 {line} 行，第 {column} 列'],
  'status.lines': ['{count} lines', '{count} 行'],
  'status.caretHint': ['Caret position in the Markdown source', '光标在 Markdown 源码中的位置'],
  'status.caretOutside': ['The caret is outside the editor', '光标不在编辑区内'],
  'status.totalLinesTip': ['Lines of the whole file', '整个文件的行数'],
  'status.bytes': ['{bytes} bytes', '{bytes} 字节'],
  'status.sizeUnknown': ['Size unknown until saved', '保存前大小未知'],

  'mode.groupLabel': ['Editing mode', '编辑模式'],
  'mode.source': ['Source', '源码'],
  'mode.mixed': ['Split', '混合'],
  'mode.edit': ['Edit', '编辑'],
  'mode.browse': ['Read', '阅读'],
  'mode.sourceHint': ['Markdown source ({accel})', 'Markdown 源码（{accel}）'],
  'mode.mixedHint': ['Source and rich text side by side ({accel})', '源码与排版并排（{accel}）'],
  'mode.editHint': ['Edit the rendered document ({accel})', '在排版视图中编辑（{accel}）'],
  'mode.browseHint': ['Read without editing ({accel})', '只读浏览（{accel}）'],
  'mode.plainTextHint': ['Plain text is edited in source mode only', '纯文本只能在源码模式编辑'],
  'mode.plainTextLocked': [
    'Text outside Markdown is viewed and edited in source mode only. Save as .md to unlock the other modes.',
    'Markdown 以外的文本只用源码模式查看和编辑：另存为 .md 后即可切换模式',
  ],

  'split.toggle': ['Reference', '参照'],
  'split.toggleHint': [
    'Show another tab beside this one, read-only',
    '在旁边以只读方式显示另一个标签页',
  ],
  'split.needTwoTabs': [
    'Open at least two tabs to use the reference pane',
    '打开至少两个标签页后才能分栏参考',
  ],
  'split.pane': ['Reference', '参照'],
  'split.choose': ['Document shown for reference', '参照的文档'],
  'split.readOnly': ['Read-only', '只读'],
  'split.close': ['Close the reference pane', '关闭参照窗格'],
  'split.resize': ['Resize the reference pane', '调整参照窗格宽度'],

  'tab.close': ['Close', '关闭'],
  'tab.closeOthers': ['Close others', '关闭其他'],
  'tab.closeRight': ['Close tabs to the right', '关闭右侧标签页'],
  'tab.closeUnmodified': ['Close unmodified', '关闭未修改的'],
  'tab.closeAll': ['Close all', '全部关闭'],
  'tab.copyPath': ['Copy path', '复制路径'],
  'tab.pathCopied': ['Path copied', '路径已复制'],
  'tab.copyPathFailed': ['The path could not be copied', '无法复制路径'],
  'tab.reopen': ['Reopen closed tab', '重新打开已关闭的标签页'],
  'tab.openInSplit': ['Show as reference', '作为参照显示'],
  'tab.list': ['Open documents', '已打开的文档'],
  'context.reveal': ['Show in folder', '在文件夹中显示'],
  'context.revealUnsupported': ['Not available on this system', '此系统不支持该操作'],

  'openTooLarge.title': ['File exceeds the size hint', '文件超过大小提示'],
  'openTooLarge.body': [
    '“{path}” is {size}, above the {limit} open limit. Continuing may take a while; the file will not be modified.',
    '「{path}」大小为 {size}，超过 {limit} 的打开上限。继续打开可能需要较长时间，文件不会被修改。',
  ],
  'openTooLarge.cancel': ['Cancel', '取消'],
  'openTooLarge.continue': ['Open anyway', '仍然打开'],

  'external.reloadTitle': ['File changed outside Zarvel', '文件已被外部修改'],
  'external.reloadAsk': [
    '“{name}” was changed outside Zarvel. Reload the latest version from disk?',
    '「{name}」在澄页之外被修改过。是否重新加载磁盘上的最新版本？',
  ],
  'external.reloadWarn': [
    '“{name}” was changed outside Zarvel. Reloading will discard your unsaved edits. Continue?',
    '「{name}」在澄页之外被修改过。重新加载会丢弃当前未保存的修改，是否继续？',
  ],
  'external.reloadLater': ['Later', '稍后'],
  'external.keep': ['Keep my text', '保留我的文本'],
  'external.reload': ['Reload from disk', '从磁盘重新载入'],
  'external.title': ['Changed outside Zarvel', '文件在外部被更改'],
  'external.modified': [
    'This document was changed outside Zarvel and you have unsaved edits.',
    '这篇文档在澄页之外被修改过，而你还未保存改动。',
  ],
  'external.deleted': ['The file on disk was deleted or moved.', '磁盘上的文件已被删除或移走。'],
  'external.overwrite': ['Overwrite', '覆盖'],
  'external.saveAs': ['Save As…', '另存为…'],
  'external.reloaded': ['Reloaded the version on disk', '已重新载入磁盘上的版本'],

  'recent.title': ['Recent', '最近打开'],
  'recent.emptyLanding': [
    'No recent documents yet. Press {accel} to open one.',
    '还没有最近打开的文档。按 {accel} 打开一个。',
  ],
  'recent.pathInvalid': ['Missing', '已不存在'],
  'recent.justNow': ['Just now', '刚刚'],
  'recent.minutesAgo': ['{n} min ago', '{n} 分钟前'],
  'recent.hoursAgo': ['{n} h ago', '{n} 小时前'],
  'recent.daysAgo': ['{n} days ago', '{n} 天前'],
  'recent.missing': ['Not found: {path}', '找不到：{path}'],
  'recent.removeTip': ['Remove from the list', '从列表中移除'],
  'recent.removeAria': ['Remove {name} from the recent list', '从最近列表中移除 {name}'],

  'drop.nameJoiner': [', ', '、'],
  'drop.partial': [
    'Opened what it could; these were skipped: {names}',
    '已处理能打开的文件，以下内容未处理：{names}',
  ],
  'drop.unsupported': [
    'Cannot open {names}: only Markdown or plain text (.md / .markdown / .txt) is supported',
    '无法打开 {names}：只支持 Markdown 或纯文本（.md / .markdown / .txt）',
  ],
  'drop.imageUnreadable': [
    'Cannot read {names}: unsupported image format or the file is too large',
    '无法读取 {names}：图片格式不支持或文件过大',
  ],
  'drop.imageOnlyInEditor': [
    'The image was not inserted: drop it into the editor text (unavailable in browse mode or without an open document)',
    '图片没有插入：请把它拖到编辑区的正文里（浏览模式或未打开文档时不能插入）',
  ],

  // Labels of the operations named by `io` failures.
  'error.op.canonicalizeParent': ['Resolve the parent folder', '解析上级目录'],
  'error.op.stat': ['Read file attributes', '读取文件属性'],
  'error.op.read': ['Read file', '读取文件'],
  'error.op.readImage': ['Read image', '读取图片'],
  'error.op.readModel': ['Read 3D model', '读取 3D 模型'],
  'error.op.readClipboardImage': ['Read the clipboard image', '读取剪贴板图片'],
  'error.op.decodeClipboardImage': ['Decode the clipboard image', '解码剪贴板图片'],
  'error.op.openClipboard': ['Open the clipboard', '打开剪贴板'],
  'error.op.writeClipboardImage': ['Copy the image to the clipboard', '写入剪贴板图片'],
  'error.op.createTemp': ['Create temporary file', '创建临时文件'],
  'error.op.writeTemp': ['Write temporary file', '写入临时文件'],
  'error.op.syncTemp': ['Flush temporary file to disk', '将临时文件写入磁盘'],
  'error.op.createImageTemp': ['Create temporary asset file', '创建临时资源文件'],
  'error.op.writeImageTemp': ['Write temporary asset file', '写入临时资源文件'],
  'error.op.syncImageTemp': ['Flush temporary asset file to disk', '将临时资源文件写入磁盘'],
  'error.op.renameImageTemp': ['Replace asset file', '替换资源文件'],
  'error.op.createImageDir': ['Create the assets folder', '创建资源文件夹'],
  'error.op.nameImage': ['Choose a free asset file name', '确定资源文件名'],
  'error.op.decodeBase64': ['Decode Base64 data', '解码 Base64 数据'],
  'error.op.exportPdf': ['Export PDF', '导出 PDF'],
  'error.op.print': ['Print', '打印'],
  'error.op.renameTemp': ['Replace target file', '替换目标文件'],
  'error.op.readDir': ['Read folder', '读取文件夹'],
  'error.op.readRecent': ['Read the recent files list', '读取最近文件列表'],
  'error.op.writeRecent': ['Save the recent files list', '保存最近文件列表'],
  'error.op.serializeRecent': ['Encode the recent files list', '编码最近文件列表'],
  'error.op.createConfigDir': ['Create the settings folder', '创建配置目录'],
  'error.op.resolveConfigDir': ['Locate the settings folder', '定位配置目录'],
} as const satisfies Record<string, readonly [string, string]>;

export type MessageKey = keyof typeof ROWS;
export type Locale = 'zh-CN' | 'en';
export const LOCALES: readonly Locale[] = ['zh-CN', 'en'];

function column(index: 0 | 1): Record<MessageKey, string> {
  const table = {} as Record<MessageKey, string>;
  for (const key of Object.keys(ROWS) as MessageKey[]) table[key] = ROWS[key][index];
  return table;
}

/** The message table: for each language the same keys. */
export const MESSAGES: Readonly<Record<Locale, Readonly<Record<MessageKey, string>>>> = {
  en: column(0),
  'zh-CN': column(1),
};

export function isMessageKey(key: string): key is MessageKey {
  return Object.prototype.hasOwnProperty.call(ROWS, key);
}
