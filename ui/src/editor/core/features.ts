import { blocksFeature } from '../blocks/blocks-feature';
import { commandsFeature } from '../commands/commands-feature';
import { imagesFeature } from '../embeds/images-feature';
import { modelsFeature } from '../embeds/models-feature';
import { snapshotsFeature } from '../embeds/snapshots-feature';
import { historyFeature } from '../history/history-feature';
import { typedMarksFeature } from '../input-rules/typed-marks-feature';
import { inputFeature } from '../input/input-feature';
import { keysFeature } from '../keys/keys-feature';
import { caretFeature } from '../layout/caret-feature';
import { mirrorFeature } from '../layout/mirror-feature';
import { revealFeature } from '../layout/reveal-feature';
import { windowingFeature } from '../layout/windowing-feature';
import { sectionsFeature } from '../sections/sections-feature';
import { anchorsFeature } from '../links/anchors-feature';
import { linksFeature } from '../links/links-feature';
import { pasteFeature } from '../text/paste-feature';
import { textFeature } from '../text/text-feature';
import { nodeViewsFeature } from '../views/views-feature';
import { wikiFeature } from '../wiki/wiki-feature';
import type { FeatureFactory } from './feature';

/**
 * The features of the rich editor. Their order is the order in which the
 * pipeline asks them (holding back, grouping, appending); plugin order is
 * decided by each plugin's slot, not by this list.
 */
export const EDITOR_FEATURES: readonly FeatureFactory[] = [
  inputFeature,
  historyFeature,
  typedMarksFeature,
  textFeature,
  pasteFeature,
  commandsFeature,
  keysFeature,
  caretFeature,
  revealFeature,
  windowingFeature,
  sectionsFeature,
  mirrorFeature,
  linksFeature,
  anchorsFeature,
  imagesFeature,
  modelsFeature,
  snapshotsFeature,
  blocksFeature,
  wikiFeature,
  nodeViewsFeature,
];
