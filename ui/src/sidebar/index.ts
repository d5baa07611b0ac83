export { Sidebar, type SidebarHandle, type SidebarProps } from './Sidebar';
export type { PanelId, Translate, DescribeFailure } from './sidebar-types';
export type { OutlineItem } from './outline-rows';
export { fuzzyMatch, substringMatch, type TextMatch } from './text-match';
export { clampWidth } from './sidebar-prefs';
