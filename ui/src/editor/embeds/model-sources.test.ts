import { expect, test } from 'vitest';
import { rewriteModelSources } from './model-sources';

const map = new Map([
  ['a.glb', 'zarvel://asset/a.glb'],
  ['b c.glb', 'x"y.glb'],
]);
const lookup = (src: string) => map.get(src);

test.each([
  [
    '<model-viewer src="a.glb" camera-controls></model-viewer>',
    '<model-viewer src="zarvel://asset/a.glb" camera-controls></model-viewer>',
  ],
  [
    "<model-viewer alt='m' src='b c.glb'></model-viewer>",
    '<model-viewer alt=\'m\' src="x&quot;y.glb"></model-viewer>',
  ],
  [
    '<model-viewer src=a.glb></model-viewer>',
    '<model-viewer src="zarvel://asset/a.glb"></model-viewer>',
  ],
  [
    '<model-viewer src="other.glb"></model-viewer>',
    '<model-viewer src="other.glb"></model-viewer>',
  ],
  ['<img src="a.glb">', '<img src="a.glb">'],
  // A ">" inside an attribute value does not end the tag.
  [
    '<model-viewer alt="a > b" src="a.glb"></model-viewer>',
    '<model-viewer alt="a > b" src="zarvel://asset/a.glb"></model-viewer>',
  ],
  // " src=" inside another attribute's value is not the source.
  [
    '<model-viewer alt=" src=a.glb" src="b c.glb"></model-viewer>',
    '<model-viewer alt=" src=a.glb" src="x&quot;y.glb"></model-viewer>',
  ],
  // A viewer in a comment is not shown, so it is not rewritten.
  ['<!-- <model-viewer src="a.glb"> -->', '<!-- <model-viewer src="a.glb"> -->'],
  [
    '<MODEL-VIEWER SRC = "a.glb"></MODEL-VIEWER>',
    '<MODEL-VIEWER SRC = "zarvel://asset/a.glb"></MODEL-VIEWER>',
  ],
])('%j', (input, output) => {
  expect(rewriteModelSources(input, lookup)).toBe(output);
});
