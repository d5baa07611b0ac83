// Style sheets that packages export as files: imported for their effect, with nothing to type.
declare module 'katex/dist/katex.min.css';
