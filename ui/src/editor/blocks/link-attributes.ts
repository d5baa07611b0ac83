/** How a link element is addressed: the web view must never navigate by itself. */

export type LinkTarget =
  | { kind: 'web'; href: string }
  | { kind: 'local'; href: string }
  | { kind: 'unopenable'; href: string };

export function classifyLink(target: string): LinkTarget {
  const href = target.trim();
  if (!href) return { kind: 'unopenable', href };
  if (href.startsWith('#') || /^(https?|mailto|tel):/i.test(href)) return { kind: 'web', href };
  if (/^file:\/\//i.test(href) || /^[a-z]:[\\/]/i.test(href)) return { kind: 'local', href };
  if (!/^[a-z][a-z0-9+.-]*:/i.test(href)) return { kind: 'local', href };
  return { kind: 'unopenable', href };
}

/** Puts the link attributes on `a`; the tooltip is the title or the unopenable hint. */
export function applyLinkAttributes(
  a: HTMLElement,
  target: string,
  title: string | null,
  unopenableTip: (href: string) => string,
): void {
  const link = classifyLink(target);
  a.removeAttribute('href');
  a.removeAttribute('data-md-href');
  a.removeAttribute('rel');
  a.removeAttribute('title');
  if (link.kind === 'web') {
    a.setAttribute('href', link.href);
    a.setAttribute('rel', 'noreferrer');
  } else if (link.kind === 'local') a.setAttribute('data-md-href', link.href);
  if (link.kind === 'unopenable') a.title = unopenableTip(link.href);
  else if (title) a.title = title;
}
