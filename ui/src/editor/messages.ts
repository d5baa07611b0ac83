/** Gives the text of a message key with its {name} placeholders filled in. */
export type MessageFunction = (key: string, values?: Record<string, string | number>) => string;

/** The editor's own texts, used when the shell passes no message function. */
export const BUILTIN_MESSAGES: Record<string, string> = {
  'preview.linkPrompt': '链接地址',
  'preview.rawHint': '未映射的 Markdown 原文，保存时逐字节写回',
  'status.noLineComment': '当前语言没有行注释',
  'app.formatNotApplicable': '当前选区不适用这个格式',
};

export const builtinMessage: MessageFunction = (key, values) => {
  const text = BUILTIN_MESSAGES[key] ?? key;
  if (!values) return text;
  return text.replace(/\{(\w+)\}/g, (whole, name: string) =>
    name in values ? String(values[name]) : whole,
  );
};
