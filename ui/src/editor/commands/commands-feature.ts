import type { FeatureFactory } from '../core/feature';
import { FORMAT_IDS, formatCommand } from './format';
import { linkCommand } from './link-command';

/**
 * The formatting commands of the menu, the toolbar and the shortcut table,
 * registered by format id; "link" is one of them, so the handle and the
 * shortcut keys reach the link command the same way.
 */
export const commandsFeature: FeatureFactory = (ctx) => ({
  name: 'commands',
  commands: () => ({
    ...Object.fromEntries(FORMAT_IDS.map((id) => [id, (params) => formatCommand(id, params)])),
    link: () => {
      const ask = ctx.props().prompt ?? ((title, initial) => window.prompt(title, initial));
      return linkCommand(ask, ctx.translate('preview.linkPrompt'));
    },
  }),
  handle: () => ({
    format: (id, params) => ctx.runCommand(id, params),
    toggleLink: () => ctx.runCommand('link'),
  }),
});
