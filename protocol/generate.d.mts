// Types of the generator's exports, for the UI's test of the checked-in module.
export interface ListedType {
  kind: 'text' | 'int' | 'uint' | 'bool' | 'list' | 'map' | 'record';
  nullable: boolean;
  of?: ListedType;
  name?: string;
}
export const LIST_PATH: string;
export function parseType(text: string, records: Record<string, unknown>): ListedType;
export function loadList(path?: string): unknown;
export function generateTs(list: unknown): string;
export function generateCpp(list: unknown): string;
