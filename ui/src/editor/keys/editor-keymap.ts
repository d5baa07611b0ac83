import { baseKeymap, lift, chainCommands } from 'prosemirror-commands';
import { redo, undo } from 'prosemirror-history';
import { keydownHandler } from 'prosemirror-keymap';
import { Plugin, type Command } from 'prosemirror-state';
import { isImeKeyEvent } from './accelerator';
import { indentCode, outdentCode } from './code-indent';
import { enterBlockRules, spaceBlockRules } from '../input-rules/block-rules';
import { enterConversions } from '../input-rules/enter-conversions';
import { inlineConversionOnSpace } from '../input-rules/inline-conversions';
import { liftItem, listBackspace, listEnter, sinkItem } from './list-keys';
import { nodes } from '../core/schema-types';

type Rule = (
  state: import('prosemirror-state').EditorState,
) => import('prosemirror-state').Transaction | null;

function fromRules(rules: Rule[]): Command {
  return (state, dispatch) => {
    for (const rule of rules) {
      const tr = rule(state);
      if (tr) {
        if (dispatch) dispatch(tr.scrollIntoView());
        return true;
      }
    }
    return false;
  };
}

/** Space: block rules, the task rule, then the inline conversions. */
export const spaceRules = fromRules([...spaceBlockRules, inlineConversionOnSpace]);
/** Enter: block rules and the math, table and image conversions. */
export const enterRules = fromRules([...enterBlockRules, ...enterConversions]);

const insertHardBreak: Command = (state, dispatch) => {
  if (state.selection.$from.parent.type.spec.code) return false;
  if (dispatch) {
    dispatch(
      state.tr.replaceSelectionWith(nodes.hardBreak.create({ style: 'space' })).scrollIntoView(),
    );
  }
  return true;
};

const insertTwoSpaces: Command = (state, dispatch) => {
  if (dispatch) dispatch(state.tr.insertText('  ').scrollIntoView());
  return true;
};

/** Editor keys; nothing here acts while an input method is composing. */
export function editorKeymap(isComposing: () => boolean): Plugin {
  const bindings: Record<string, Command> = {
    'Mod-z': undo,
    'Mod-Shift-z': redo,
    'Mod-y': redo,
    'Shift-Enter': insertHardBreak,
    'Mod-Shift-Enter': lift,
    ' ': spaceRules,
    Enter: chainCommands(enterRules, listEnter),
    Backspace: listBackspace,
    Tab: chainCommands(indentCode, sinkItem, insertTwoSpaces),
    'Shift-Tab': chainCommands(outdentCode, liftItem),
  };
  return guardedKeymap(bindings, isComposing);
}

/** The platform's base keymap behind the same input-method guard. */
export function baseKeys(isComposing: () => boolean): Plugin {
  return guardedKeymap(baseKeymap, isComposing);
}

function guardedKeymap(bindings: Record<string, Command>, isComposing: () => boolean): Plugin {
  const handler = keydownHandler(bindings);
  return new Plugin({
    props: {
      handleKeyDown(view, event) {
        if (isComposing() || isImeKeyEvent(event)) return false;
        return handler(view, event);
      },
    },
  });
}
