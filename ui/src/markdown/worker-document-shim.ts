// Page builds of the parser decode named character references through `document`, which a worker lacks.
// This stands in for the one use they make of it: an element whose innerHTML is a single `&name;`
// reference and whose textContent is the decoded text (or the reference itself when it is unknown).
import { characterEntities } from 'character-entities';

if (typeof document === 'undefined') {
  const element = () => {
    let text = '';
    return {
      set innerHTML(html: string) {
        const name = /^&([A-Za-z0-9]+);$/.exec(html)?.[1];
        text =
          name !== undefined && Object.hasOwn(characterEntities, name)
            ? characterEntities[name]
            : html;
      },
      get textContent() {
        return text;
      },
    };
  };
  (globalThis as { document?: unknown }).document = { createElement: element };
}
