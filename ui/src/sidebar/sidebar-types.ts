import type { MessageValues } from '../settings/translate';

export type PanelId = 'files' | 'outline' | 'search';

export const PANELS: readonly {
  id: PanelId;
  label: string;
  rail: string;
  placeholder: string;
}[] = [
  { id: 'files', label: 'panel.files', rail: 'panel.filesShort', placeholder: 'panel.searchFiles' },
  {
    id: 'outline',
    label: 'panel.outline',
    rail: 'panel.outlineShort',
    placeholder: 'panel.searchOutline',
  },
  {
    id: 'search',
    label: 'panel.search',
    rail: 'panel.searchShort',
    placeholder: 'panel.searchContent',
  },
];

/** The message table's translate function, in the current language. */
export type Translate = (key: string, values?: MessageValues) => string;

/** Describes a failure for display (host errors by code, in the current language). */
export type DescribeFailure = (failure: unknown) => string;
