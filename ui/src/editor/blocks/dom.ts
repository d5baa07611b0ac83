/** Small DOM helpers shared by the node views. */

export function el<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  className?: string,
  attrs: Record<string, string> = {},
): HTMLElementTagNameMap[K] {
  const node = document.createElement(tag);
  if (className) node.className = className;
  for (const [name, value] of Object.entries(attrs)) node.setAttribute(name, value);
  return node;
}

/** Marks `node` as an island the editor neither edits nor reads back. */
export function island<T extends HTMLElement>(node: T): T {
  node.contentEditable = 'false';
  return node;
}

/** A button with a label that doubles as its tooltip. */
export function button(
  className: string,
  label: string,
  content: string | Node,
): HTMLButtonElement {
  const b = el('button', className, { type: 'button', 'aria-label': label, title: label });
  if (typeof content === 'string') b.innerHTML = content;
  else b.append(content);
  return b;
}

/** A 15- or 16-pixel line icon from SVG path data. */
export function lineIcon(body: string, size = 16): string {
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" width="${size}" height="${size}" viewBox="0 0 16 16" ` +
    'fill="none" stroke="currentColor" stroke-width="1.4" stroke-linecap="round" ' +
    `stroke-linejoin="round" aria-hidden="true">${body}</svg>`
  );
}
