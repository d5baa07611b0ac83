import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);

// Asks a top-level window to close as a window manager's close button does:
// a WM_DELETE_WINDOW client message. Xvfb has no window manager, so the
// message is sent directly through Xlib.
const SEND_DELETE = String.raw`
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]
display = x.XOpenDisplay(None)
if not display: sys.exit("no display")
event = ClientMessage()
event.type = 33  # ClientMessage
event.window = int(sys.argv[1], 0)
event.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.format = 32
event.l[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
event.l[1] = 0  # CurrentTime
x.XSendEvent(display, event.window, 0, 0, ctypes.byref(event))
x.XFlush(display)
x.XCloseDisplay(display)
`;

/** The X id of the top-level window with this exact title, or null. */
export async function windowWithTitle(title: string): Promise<string | null> {
  const { stdout } = await run('xwininfo', ['-root', '-tree']);
  for (const line of stdout.split('\n')) {
    const match = /^\s*(0x[0-9a-f]+) "(.*)":/.exec(line);
    if (match && match[2] === title) return match[1];
  }
  return null;
}

/** Sends the window manager's close request to the window with this title. */
export async function requestClose(title: string): Promise<void> {
  const id = await windowWithTitle(title);
  if (!id) throw new Error(`no window titled ${title}`);
  await run('python3', ['-c', SEND_DELETE, id]);
}

/** The process id the window's owner announced (_NET_WM_PID), or null. */
export async function windowPid(title: string): Promise<number | null> {
  const id = await windowWithTitle(title);
  if (!id) return null;
  const { stdout } = await run('xprop', ['-id', id, '_NET_WM_PID']);
  const match = /= (\d+)/.exec(stdout);
  return match ? Number(match[1]) : null;
}
