/** The rich editor's node views and rendered blocks: English, then Chinese. */
export const VIEW_ROWS = {
  'preview.rawHint': [
    'Unmapped Markdown source, written back byte for byte on save',
    '未映射的 Markdown 原文，保存时逐字节写回',
  ],
  'preview.htmlHint': [
    'HTML within the safe allowlist; switch to source mode to see it',
    '安全白名单内的 HTML，切换源码模式可看原文',
  ],
  'preview.fallbackHint': ['Not rendered in place; showing the source', '未能就地渲染，显示原文'],
  'preview.footnote': ['Footnote {label}', '脚注 {label}'],
  'preview.failed': ['{lang} failed to render', '{lang} 渲染失败'],
  'preview.unopenableLink': ['Link cannot be opened: {href}', '不可打开的链接：{href}'],

  'engine.mermaid': ['Mermaid diagrams', 'Mermaid 图表'],
  'engine.echarts': ['ECharts charts', 'ECharts 图表'],
  'engine.flowchart': ['flowchart.js flowcharts', 'flowchart.js 流程图'],

  'codeBlock.langPlaceholder': ['Language', '语言'],
  'codeBlock.metaPlaceholder': ['Info string', '信息串'],
  'codeBlock.toText': ['Convert to text', '转为普通文本'],
  'codeBlock.copy': ['Copy code', '复制代码'],
  'codeBlock.copied': ['Copied', '已复制'],
  'codeBlock.editorLabel': ['Code editor', '代码编辑器'],
  'task.toggle': ['Toggle done', '切换完成状态'],

  'math.editSource': [
    'Formula source: Enter to apply, Esc to cancel',
    '公式源码：回车应用，Esc 取消',
  ],
  'math.editSourceBlock': [
    'Formula source: Ctrl+Enter to apply, Enter breaks the line, Esc cancels',
    '公式源码：Ctrl+回车应用，Esc 取消（回车换行）',
  ],
  'math.invalidSource': [
    'Unmatched delimiters: use $...$, $$...$$, \\(...\\) or \\[...\\]',
    '定界符不成对：需要 $…$、$$…$$、\\(…\\) 或 \\[…\\] 成对写法',
  ],
  'image.editSource': [
    'Image source: Enter to apply, Esc to cancel',
    '图片源码：回车应用，Esc 取消',
  ],
  'image.invalidSource': [
    'Not valid image Markdown, e.g. ![alt](path)',
    '不是图片 Markdown 写法，例如 ![说明](图片路径)',
  ],
  'image.invalidReference': [
    'A reference-style image only works with its definition: switch to ![alt](path), or edit the label in source mode',
    '引用式图片换了标识符就找不到定义：请改成 ![说明](图片路径)，或到源码模式里改',
  ],
  'html.editSource': [
    'HTML source: Ctrl+Enter to apply, Enter breaks the line, Esc cancels',
    'HTML 源码：Ctrl+回车应用，Esc 取消（回车换行）',
  ],
  'html.invalidSource': [
    'Not safely renderable HTML: empty, unpaired tags, or tags outside the allowlist',
    '不是可安全渲染的 HTML：内容为空、标签不成对或含白名单外的标签',
  ],

  'table.toolbar': ['Table tools', '表格工具'],
  'table.size': ['Table size', '表格大小'],
  'table.sizeLabel': ['{rows} × {cols}', '{rows} × {cols}'],
  'table.alignLeft': ['Align left', '左对齐'],
  'table.alignCenter': ['Align center', '居中'],
  'table.alignRight': ['Align right', '右对齐'],
  'table.menu': ['More table actions', '更多表格操作'],
  'table.delete': ['Delete table', '删除表格'],
  'table.insertRowAbove': ['Insert row above', '在上方插入行'],
  'table.insertRowBelow': ['Insert row below', '在下方插入行'],
  'table.insertColumnLeft': ['Insert column left', '在左侧插入列'],
  'table.insertColumnRight': ['Insert column right', '在右侧插入列'],
  'table.moveRowUp': ['Move row up', '上移行'],
  'table.moveRowDown': ['Move row down', '下移行'],
  'table.moveColumnLeft': ['Move column left', '左移列'],
  'table.moveColumnRight': ['Move column right', '右移列'],
  'table.deleteRow': ['Delete row', '删除行'],
  'table.deleteColumn': ['Delete column', '删除列'],

  'obsidian.wikilinkHint': [
    'Wiki link: {target} (Ctrl+click to open)',
    '双链：{target}（Ctrl+单击打开）',
  ],
  'obsidian.embedHint': ['Embed: {target}', '嵌入：{target}'],
  'obsidian.tagHint': ['Tag #{tag}', '标签 #{tag}'],
  'obsidian.suggestLabel': ['Link to note', '链接到笔记'],
} as const;
