import { isMessageKey, type Locale } from '../settings/messages';
import { currentLocale, translateIn } from '../settings/translate';
import { isHostError } from './host-error';

/** Codes the UI has its own wording for, host-sent and UI-raised alike. */
const CODE_KEYS: Readonly<Record<string, string>> = {
  not_found: 'error.not_found',
  not_permitted: 'error.not_permitted',
  not_a_file: 'error.not_a_file',
  invalid_utf8: 'error.invalid_utf8',
  conflict: 'error.conflict',
  too_large: 'error.too_large',
  open_too_large: 'error.open_too_large',
  short_write: 'error.short_write',
  unsupported_image: 'error.unsupported_image',
  unsupported_model: 'error.unsupported_model',
  io: 'error.io',
};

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
  const key = CODE_KEYS[failure.code];
  if (!key) return failure.message;
  const vars = (typeof failure.vars === 'object' && failure.vars) || {};
  if (failure.code === 'io') {
    const operation = asText(vars.operation);
    const labelKey = `error.op.${operation}`;
    const label = operation && isMessageKey(labelKey) ? translateIn(locale, labelKey) : operation;
    return translateIn(locale, key, { operation: label, detail: asText(vars.detail) });
  }
  return translateIn(locale, key, vars);
}
