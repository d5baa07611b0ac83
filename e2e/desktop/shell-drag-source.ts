import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);

// A file manager's drag, played for real: a small GTK window offers the files
// as text/uri-list, and XTest moves the pointer from it onto the target point
// with the button held, so the drop travels the ordinary XDND protocol.
const DRAG_SOURCE = String.raw`
import ctypes, sys
import gi
gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gtk, Gdk, GLib

target_x, target_y = int(sys.argv[1]), int(sys.argv[2])
uris = sys.argv[3:]
x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
display = x11.XOpenDisplay(None)

window = Gtk.Window(title="drag source")
window.set_default_size(60, 60)
window.move(1200, 900)
box = Gtk.EventBox()
box.set_size_request(60, 60)
window.add(box)
box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [Gtk.TargetEntry.new("text/uri-list", 0, 0)], Gdk.DragAction.COPY)
box.connect("drag-data-get", lambda w, c, data, i, t: data.set_uris(uris))
box.connect("drag-end", lambda *a: GLib.timeout_add(500, Gtk.main_quit))
window.show_all()

def path():
    sx, sy = 1230, 930
    yield ("move", sx, sy)
    yield ("press",)
    for step in range(1, 21):
        yield ("move", sx + (target_x - sx) * step // 20, sy + (target_y - sy) * step // 20)
    for _ in range(5):
        yield ("move", target_x, target_y)
    yield ("release",)

steps = path()
def play():
    step = next(steps, None)
    if step is None:
        return False
    if step[0] == "move":
        xtst.XTestFakeMotionEvent(display, -1, step[1], step[2], 0)
    else:
        xtst.XTestFakeButtonEvent(display, 1, step[0] == "press", 0)
    x11.XFlush(display)
    return True

GLib.timeout_add(600, lambda: GLib.timeout_add(40, play) and False)
GLib.timeout_add(15000, Gtk.main_quit)
Gtk.main()
`;

/** Drags these files from a stand-in file manager and drops them at a point on the screen. */
export async function dropFiles(paths: string[], screenX: number, screenY: number): Promise<void> {
  await dropUris(
    paths.map((path) => 'file://' + path.split('/').map(encodeURIComponent).join('/')),
    screenX,
    screenY,
  );
}

/** Drags these addresses (a text/uri-list, as a browser offers a link) onto a point on the screen. */
export async function dropUris(uris: string[], screenX: number, screenY: number): Promise<void> {
  await run('/usr/bin/python3', ['-c', DRAG_SOURCE, String(screenX), String(screenY), ...uris], {
    timeout: 20000,
  });
}

/** The screen position of a window's top-left corner, from xwininfo. */
export async function windowOrigin(id: string): Promise<{ x: number; y: number }> {
  const { stdout } = await run('xwininfo', ['-id', id]);
  const x = /Absolute upper-left X:\s+(-?\d+)/.exec(stdout);
  const y = /Absolute upper-left Y:\s+(-?\d+)/.exec(stdout);
  if (!x || !y) throw new Error(`no geometry for window ${id}`);
  return { x: Number(x[1]), y: Number(y[1]) };
}
