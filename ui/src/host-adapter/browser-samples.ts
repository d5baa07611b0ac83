/** The documents a fresh browser profile starts with: one per part of the UI they exercise. */

const DEMO = `---
title: 澄页功能演示
tags:
  - zarvel
  - m1
---

# 澄页功能演示

这是一篇在**浏览器模式**下自动生成的示例文档，用来试用*所见即所得*编辑：行内代码 \`pnpm run dev\`、~~已经作废的说法~~，以及一个指向 [CommonMark 规范](https://commonmark.org/) 的链接。

- 打开、编辑并保存文档
  - 嵌套列表项：按 Tab 缩进，Shift+Tab 回退
- [ ] 把这篇演示改写成自己的笔记
- 试试拖动侧边栏的宽度

1. 在左侧文件树中选择文档
2. 用 Ctrl+/ 切换源码模式
3. 按 Ctrl+S 保存到浏览器本地存储

> 随笔成页：先写下来，再慢慢整理。
>
> —— 写作的人

\`\`\`ts
interface Note {
  title: string;
  tags: string[];
}

export function summary(note: Note): string {
  return \`\${note.title}（\${note.tags.join('、')}）\`;
}
\`\`\`

| 快捷键 | 次数 |
| :----- | ---: |
| Ctrl+S | 128 |
| Ctrl+F | 42 |

<details>
<summary>原样保留的 HTML 块</summary>
<p>编辑器不改写这段 HTML，保存时逐字节写回。</p>
</details>

> [!NOTE]
> 提示块：行内公式 $E = mc^2$，脚注也会被保留[^1]。

$$
\\sum_{k=1}^{n} k = \\frac{n(n+1)}{2}
$$

相关笔记：[[todo]]、[[大纲与文件树]]。

输入法测试：在这一行末尾用拼音输入“澄页随笔成页”，候选词上屏前不应触发任何快捷键。

[^1]: 脚注定义属于编辑器原样保留的内容。
`;

const OUTLINE = `# 大纲与文件树

侧边栏的“大纲”面板列出本文的标题，点击即可跳转。

## 第一章 文件树

文件树按需加载子目录：展开 notes 文件夹时才列出其中的文档。

### 1.1 排序规则

- 文件夹排在文件前面
- 名称按中文排序规则比较，不区分大小写

### 1.2 隐藏的目录

- .git、node_modules、target 与 dist 不会显示

## 第二章 大纲

### 2.1 标题层级

一级到三级标题都会出现在大纲里。

### 2.2 折叠

- 点击标题前的箭头可以折叠它的下级标题
`;

const DEEP_NOTE = `# 深层笔记

这篇文档位于两层文件夹之下（notes/子目录/），用来检验文件树的延迟加载：只有展开“子目录”时，它才会出现在列表中。

- 位置：notes/子目录/深层笔记.md
- 返回：[[大纲与文件树]]
`;

const TODO = `# 待办事项

- [x] 在浏览器中打开澄页
- [ ] 用 Ctrl+Shift+F 在所有笔记中搜索“澄页”
`;

/** Relative path → content, in the order they are stored. */
export const BROWSER_SAMPLES: ReadonlyArray<readonly [string, string]> = [
  ['demo.md', DEMO],
  ['notes/大纲与文件树.md', OUTLINE],
  ['notes/子目录/深层笔记.md', DEEP_NOTE],
  ['todo.md', TODO],
];
