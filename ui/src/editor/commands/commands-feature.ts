import type { EditorContext, FeatureFactory } from '../core/feature';
import { formatCommand } from './format';
import { linkCommand } from './link-command';

/**
 * Runs a format id on the current selection. This is the one place that
 * knows "link" is the link command: the handle and the shortcut keys both
 * come here.
 */
export function runFormat(
  ctx: EditorContext,
  id: string,
  params?: { rows?: number; columns?: number },
): boolean {
  const view = ctx.view();
  if (!view || !view.editable) return false;
  const dispatch = view.dispatch.bind(view);
  if (id === 'link') {
    const ask = ctx.props().prompt ?? ((title, initial) => window.prompt(title, initial));
    return linkCommand(ask, ctx.translate('preview.linkPrompt'))(view.state, dispatch, view);
  }
  const command = formatCommand(id, params);
  if (!command) return false;
  const applied = command(view.state, dispatch, view);
  if (applied) view.focus();
  return applied;
}

/** The formatting commands of the menu, the toolbar and the shortcut table. */
export const commandsFeature: FeatureFactory = (ctx) => ({
  name: 'commands',
  handle: () => ({
    format: (id, params) => runFormat(ctx, id, params),
    toggleLink: () => runFormat(ctx, 'link'),
  }),
});
