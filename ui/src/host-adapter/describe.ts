import { isMessageKey, type Locale } from '../settings/messages';
import { currentLocale, translateIn } from '../settings/translate';
import { isHostError } from './host-error';
import { HOST_ERROR_CODES, UI_ERROR_CODES } from './protocol.generated';

/** Codes the UI has its own wording for ("error." + code), host-sent and UI-raised alike. */
const KNOWN_CODES: ReadonlySet<string> = new Set([
  ...HOST_ERROR_CODES.map((entry) => entry.code),
  ...UI_ERROR_CODES,
]);

function asText(value: unknown): string {
  return value === undefined || value === null ? '' : String(value);
}

/** The text shown for a value that is not an error record. */
function plainText(value: unknown): string {
  if (value instanceof Error) return value.message;
  return asText(value);
}

/**
 * The message shown for any failure: host errors and `FsFailure`s by their
 * code in the interface language, anything else by its plain text.
 */
export function describe(failure: unknown, locale: Locale = currentLocale()): string {
  if (!isHostError(failure)) return plainText(failure);
  if (!KNOWN_CODES.has(failure.code)) return failure.message;
  const key = `error.${failure.code}`;
  const vars = (typeof failure.vars === 'object' && failure.vars) || {};
  if (failure.code === 'io') {
    const operation = asText(vars.operation);
    const labelKey = `error.op.${operation}`;
    const label = operation && isMessageKey(labelKey) ? translateIn(locale, labelKey) : operation;
    return translateIn(locale, key, { operation: label, detail: asText(vars.detail) });
  }
  return translateIn(locale, key, vars);
}
