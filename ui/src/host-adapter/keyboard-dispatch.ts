import { chordAccelerator, isComposing } from '../settings/accelerator';

type CommandHandler = (commandId: string) => void;

/**
 * Turns key presses into command ids through one map from canonical
 * accelerator to command, replaced as a whole.
 */
export class KeyboardDispatch {
  private shortcuts = new Map<string, string>();

  /** Replaces the map; an empty map turns every shortcut off. */
  setShortcuts(map: Readonly<Record<string, string>>): void {
    this.shortcuts = new Map(Object.entries(map));
  }

  /** The command a key press stands for, or null. Does not touch the event. */
  commandFor(event: KeyboardEvent): string | null {
    if (isComposing(event) || event.defaultPrevented) return null;
    const accelerator = chordAccelerator(event);
    if (accelerator === null) return null;
    return this.shortcuts.get(accelerator) ?? null;
  }

  /** Listens for key presses on the window until the returned function is called. */
  attach(target: Window, handler: CommandHandler): () => void {
    const onKeyDown = (event: KeyboardEvent) => {
      const command = this.commandFor(event);
      if (command === null) return;
      event.preventDefault();
      handler(command);
    };
    target.addEventListener('keydown', onKeyDown);
    return () => target.removeEventListener('keydown', onKeyDown);
  }
}
