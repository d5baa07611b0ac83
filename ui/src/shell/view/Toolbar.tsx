import type { ReactNode } from 'react';
import { defaultHint } from '../../settings/shortcuts';
import { ACCELERATOR_TEXT } from '../commands';
import type { Mode } from '../shell-controller';
import { Icon } from './icons';
import { t, useController, useShellState } from './use-shell';

function ToolButton(props: {
  label: string;
  tip?: string;
  onRun(): void;
  disabled?: boolean;
  children: ReactNode;
  command?: string;
}) {
  return (
    <button
      type="button"
      className="md-tool"
      aria-label={props.label}
      title={props.tip ?? props.label}
      disabled={props.disabled}
      data-command={props.command}
      // Keep the focus (and the selection) in the editor.
      onMouseDown={(event) => event.preventDefault()}
      onClick={props.onRun}
    >
      {props.children}
    </button>
  );
}

const FORMAT_BUTTONS: { command: string; key: string; hint: string; glyph: ReactNode }[] = [
  {
    command: 'formatHeading1',
    key: 'menu.heading1',
    hint: 'heading1',
    glyph: <b className="md-glyph">H1</b>,
  },
  {
    command: 'formatHeading2',
    key: 'menu.heading2',
    hint: 'heading2',
    glyph: <b className="md-glyph">H2</b>,
  },
  { command: 'formatBold', key: 'menu.bold', hint: 'bold', glyph: <b className="md-glyph">B</b> },
  {
    command: 'formatItalic',
    key: 'menu.italic',
    hint: 'italic',
    glyph: <i className="md-glyph md-serif">I</i>,
  },
  {
    command: 'formatStrike',
    key: 'menu.strike',
    hint: 'strike',
    glyph: <s className="md-glyph">S</s>,
  },
  {
    command: 'formatCode',
    key: 'menu.inlineCode',
    hint: 'code',
    glyph: <span className="md-glyph md-mono">{'</>'}</span>,
  },
  { command: 'formatLink', key: 'menu.link', hint: 'link', glyph: <Icon name="link" /> },
  { command: 'formatQuote', key: 'menu.quote', hint: 'quote', glyph: <Icon name="quote" /> },
  {
    command: 'formatBulletList',
    key: 'menu.bulletList',
    hint: 'bulletList',
    glyph: <Icon name="bullets" />,
  },
  {
    command: 'formatOrderedList',
    key: 'menu.orderedList',
    hint: 'orderedList',
    glyph: <Icon name="numbers" />,
  },
  {
    command: 'formatTaskList',
    key: 'menu.taskList',
    hint: 'taskList',
    glyph: <Icon name="tasks" />,
  },
  {
    command: 'formatCodeBlock',
    key: 'menu.codeBlock',
    hint: 'codeBlock',
    glyph: <Icon name="codeBlock" />,
  },
];

const MODES: { mode: Mode; key: string; hint: string; accel: string }[] = [
  { mode: 'source', key: 'mode.source', hint: 'mode.sourceHint', accel: ACCELERATOR_TEXT.source },
  { mode: 'mixed', key: 'mode.mixed', hint: 'mode.mixedHint', accel: ACCELERATOR_TEXT.mixed },
  { mode: 'edit', key: 'mode.edit', hint: 'mode.editHint', accel: ACCELERATOR_TEXT.edit },
  { mode: 'browse', key: 'mode.browse', hint: 'mode.browseHint', accel: ACCELERATOR_TEXT.browse },
];

/** A button's tooltip: its label and the default binding in full-width parentheses. */
const withHint = (label: string, accel: string) => (accel ? `${label}（${accel}）` : label);

export function Toolbar() {
  const controller = useController();
  const state = useShellState('document', 'mode');
  const document = state.document;
  const plain = !!document?.plainText;
  const formatting = !!document && !plain && (state.mode === 'edit' || state.mode === 'mixed');
  return (
    <header className="md-toolbar">
      <div className="md-tool-group">
        <ToolButton
          label={t('menu.new')}
          tip={withHint(t('menu.new'), ACCELERATOR_TEXT.new)}
          command="new"
          onRun={() => controller.run('new')}
        >
          <Icon name="new" />
        </ToolButton>
        <ToolButton
          label={t('menu.open')}
          tip={withHint(t('menu.open'), ACCELERATOR_TEXT.open)}
          command="open"
          onRun={() => controller.run('open')}
        >
          <Icon name="open" />
        </ToolButton>
        <ToolButton
          label={t('menu.save')}
          tip={withHint(t('menu.save'), ACCELERATOR_TEXT.save)}
          command="save"
          disabled={!document}
          onRun={() => controller.run('save')}
        >
          <Icon name="save" />
        </ToolButton>
      </div>
      <div className="md-tool-group">
        <ToolButton
          label={t('menu.undo')}
          tip={withHint(t('menu.undo'), ACCELERATOR_TEXT.undo)}
          command="undo"
          disabled={!document || state.mode === 'browse'}
          onRun={() => controller.run('undo')}
        >
          <Icon name="undo" />
        </ToolButton>
        <ToolButton
          label={t('menu.redo')}
          tip={withHint(t('menu.redo'), ACCELERATOR_TEXT.redo)}
          command="redo"
          disabled={!document || state.mode === 'browse'}
          onRun={() => controller.run('redo')}
        >
          <Icon name="redo" />
        </ToolButton>
      </div>
      <div className="md-tool-group md-format-group" role="group" aria-label={t('menu.format')}>
        {FORMAT_BUTTONS.map((button) => (
          <ToolButton
            key={button.command}
            label={t(button.key)}
            tip={withHint(t(button.key), defaultHint(button.hint))}
            command={button.command}
            disabled={!formatting}
            onRun={() => controller.run(button.command)}
          >
            {button.glyph}
          </ToolButton>
        ))}
      </div>
      <div className="md-toolbar-spacer" />
      <div className="md-modes" role="group" aria-label={t('mode.groupLabel')}>
        {MODES.map((entry) => {
          const locked = plain && entry.mode !== 'source';
          const disabled =
            entry.mode === 'source' || entry.mode === 'mixed' ? !document || locked : locked;
          return (
            <button
              key={entry.mode}
              type="button"
              className={`md-mode${state.mode === entry.mode ? ' is-active' : ''}`}
              aria-pressed={state.mode === entry.mode}
              data-mode={entry.mode}
              disabled={disabled}
              title={locked ? t('mode.plainTextHint') : t(entry.hint, { accel: entry.accel })}
              onMouseDown={(event) => event.preventDefault()}
              onClick={() => controller.setMode(entry.mode)}
            >
              {t(entry.key)}
            </button>
          );
        })}
      </div>
      <ToolButton
        label={t('split.toggle')}
        tip={t('split.toggleHint')}
        command="reference"
        disabled={!document}
        onRun={() => controller.toggleReference()}
      >
        <Icon name="reference" />
      </ToolButton>
    </header>
  );
}
