// Line icons of the toolbar, drawn on a 20-unit grid with the current text colour.
const PATHS: Record<string, string> = {
  new: 'M5 2.5h6.5L15 6v11.5H5z M11.5 2.5V6H15 M10 9v5 M7.5 11.5h5',
  open: 'M2.5 5.5h5l1.5 2h8.5v9h-15z M2.5 8.5h15',
  save: 'M4 3h9.5L16 5.5V17H4z M7 3v4h6V3 M7 17v-5h6v5',
  undo: 'M7.5 5 4 8.5 7.5 12 M4 8.5h7.5a4 4 0 0 1 0 8H9',
  redo: 'M12.5 5 16 8.5 12.5 12 M16 8.5H8.5a4 4 0 0 0 0 8H11',
  quote: 'M4 6h4v4H5.5L4 14 M12 6h4v4h-2.5L12 14',
  bullets: 'M8 5.5h9 M8 10h9 M8 14.5h9 M4 5.5h.5 M4 10h.5 M4 14.5h.5',
  numbers: 'M8.5 5.5h8.5 M8.5 10h8.5 M8.5 14.5h8.5 M3.5 4.5l1-.5v3.5 M3 12h2l-2 3h2',
  tasks: 'M3 4h4v4H3z M3 12h4v4H3z M4 14l1 1 1.5-2 M9.5 6h8 M9.5 14h8',
  codeBlock: 'M7 6 3 10l4 4 M13 6l4 4-4 4 M11 5 9 15',
  link: 'M8.5 11.5a3 3 0 0 0 4.2 0l2.6-2.6a3 3 0 0 0-4.2-4.2l-1 1 M11.5 8.5a3 3 0 0 0-4.2 0l-2.6 2.6a3 3 0 0 0 4.2 4.2l1-1',
  reference: 'M2.5 4h15v12h-15z M10 4v12 M12.5 7.5h3 M12.5 10h3 M12.5 12.5h3',
};

export function Icon(props: { name: keyof typeof PATHS | string }) {
  return (
    <svg className="md-icon" viewBox="0 0 20 20" width="18" height="18" aria-hidden="true">
      <path
        d={PATHS[props.name] ?? ''}
        fill="none"
        stroke="currentColor"
        strokeWidth="1.5"
        strokeLinecap="round"
        strokeLinejoin="round"
      />
    </svg>
  );
}
