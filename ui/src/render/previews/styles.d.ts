// KaTeX's style sheet is imported for its effect: the bundler injects it and its fonts.
declare module 'katex/dist/katex.min.css';
