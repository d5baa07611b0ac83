import { DOMParser as ModelDOMParser } from 'prosemirror-model';
import type { FeatureFactory } from '../core/feature';
import { schema } from '../core/schema-types';

/** Pasted HTML arrives as text only: paragraphs split at block elements, no marks or images. */
const clipboardParser = new ModelDOMParser(schema, []);

/** Pasting: the clipboard parser, and pasting a text as if the user had. */
export const pasteFeature: FeatureFactory = (ctx) => ({
  name: 'paste',
  viewProps: () => ({ clipboardParser }),
  handle: () => ({
    /** A synthetic paste event carrying the text, so that paste plugins see it. */
    paste(text) {
      const view = ctx.view();
      if (!view || ctx.mode() !== 'edit' || text === '') return false;
      view.focus();
      let event: ClipboardEvent | null = null;
      try {
        const data = new DataTransfer();
        data.setData('text/plain', text);
        event = new ClipboardEvent('paste', {
          clipboardData: data,
          bubbles: true,
          cancelable: true,
        });
      } catch {
        event = null;
      }
      if (event && event.clipboardData?.getData('text/plain') === text)
        view.dom.dispatchEvent(event);
      else view.pasteText(text);
      return true;
    },
  }),
});
