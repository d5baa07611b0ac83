import { useEffect, useRef } from 'react';
import { message, t, useController, useShellState } from './use-shell';

/** The one modal question: Escape and a click beside the card give its dismissal. */
export function QuestionDialog() {
  const controller = useController();
  const { question } = useShellState('question');
  const card = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!question) return;
    card.current
      ?.querySelector<HTMLButtonElement>(`button[data-answer="${question.focusId}"]`)
      ?.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') {
        event.preventDefault();
        controller.answerQuestion(question.dismissId);
      }
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [question, controller]);

  if (!question) return null;
  return (
    <div
      className="md-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) controller.answerQuestion(question.dismissId);
      }}
    >
      <div
        ref={card}
        className="md-dialog"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="md-dialog-title"
        data-question={question.kind}
      >
        <h2 id="md-dialog-title" className="md-dialog-title">
          {message(question.title)}
        </h2>
        <p className="md-dialog-body">{message(question.body)}</p>
        <div className="md-dialog-actions">
          {question.buttons.map((button) => (
            <button
              key={button.id}
              type="button"
              data-answer={button.id}
              className={button.primary ? 'md-button is-primary' : 'md-button'}
              onClick={() => controller.answerQuestion(button.id)}
            >
              {t(button.key)}
            </button>
          ))}
        </div>
      </div>
    </div>
  );
}
