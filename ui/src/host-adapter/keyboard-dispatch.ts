import { chordAccelerator, isComposing } from '../settings/accelerator';

type CommandHandler = (commandId: string) => void;

/** Key presses a dispatch has already turned into a command (and so prevented). */
const dispatchedEvents = new WeakSet<Event>();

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
    return this.shortcutOf(event);
  }

  private shortcutOf(event: KeyboardEvent): string | null {
    const accelerator = chordAccelerator(event);
    if (accelerator === null) return null;
    return this.shortcuts.get(accelerator) ?? null;
  }

  /**
   * Listens for key presses on the window until the returned function is called. Every subscriber
   * gets the command: the default that an earlier one prevented is this dispatch's own doing.
   */
  attach(target: Window, handler: CommandHandler): () => void {
    const onKeyDown = (event: KeyboardEvent) => {
      const ours = dispatchedEvents.has(event);
      const command = ours ? this.shortcutOf(event) : this.commandFor(event);
      if (command === null) return;
      event.preventDefault();
      dispatchedEvents.add(event);
      handler(command);
    };
    target.addEventListener('keydown', onKeyDown);
    return () => target.removeEventListener('keydown', onKeyDown);
  }
}
