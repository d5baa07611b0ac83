/**
 * The interface texts, one row per key: the English text, then the Chinese.
 * Rows are grouped by the key's area; every visible text comes from here.
 */
const ROWS = {
  // The badge and status cell shown when the UI runs without the desktop host.
  'app.browserMode': ['Browser mode', '浏览器模式'],
  'status.browser': [
    'Browser preview: documents live in this browser’s local storage',
    '浏览器预览：文档保存在本浏览器的本地存储中',
  ],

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
