import { closeHistory } from 'prosemirror-history';
import type { FeatureFactory } from '../core/feature';
import { applyTypedMarkRule } from './typed-mark-rules';

/**
 * After the user's own input (outside a composition) a delimited run that
 * just closed becomes marked text, as its own undo step.
 */
export const typedMarksFeature: FeatureFactory = (ctx) => ({
  name: 'typed-marks',
  appendTransaction(tr, state) {
    const typed = tr.getMeta('uiEvent') !== undefined || tr.getMeta('inputType') !== undefined;
    if (!typed || ctx.composition.composing) return null;
    const rule = applyTypedMarkRule(state);
    return rule && closeHistory(rule);
  },
});
