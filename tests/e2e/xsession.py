"""A virtual X display with a window manager, and a user's hands on it.

Each test gets its own Xvfb (display number chosen by the server), openbox,
and a temporary XDG_CONFIG_HOME so the window store is never the user's own.
Keys and clicks go through XTEST (xdotool without --window), as a person's
would; what a test reads (windows, titles, frames, places, pixels) comes over
the session's own Xlib connection, pixels as Pillow images.

Nothing here sleeps for a fixed time or tries a step again. Every wait is for
a condition, with a deadline, and fails with a message saying what was
awaited. The program's side of a step is awaited with sync(): a ping through
the window manager's protocol that a program answers from its event dispatch,
so once it is answered every event sent before has been dispatched and what
it painted is on the screen; sync_wm() does the same for the window manager. Keys go only to a window that holds the input
focus; a dialog's typed name is read back before Enter is pressed, and a name
that did not arrive whole fails the test (the window system dropped input)."""
import configparser
import ctypes
import ctypes.util
import os
import queue
import random
import re
import select
import shutil
import subprocess
import tempfile
import threading
import time

from PIL import Image

BUILD = os.environ.get("VISLIB_BUILD", os.path.join(os.path.dirname(__file__), "../../build"))


def program(name):
    """Path of a built program of the kit, e.g. program("picview")."""
    return os.path.join(BUILD, name, name)


def openbox_theme(border=1, title_padding=2, handle=3, client_padding=(0, 0)):
    """The text of an openbox theme in flat colours: `border` around the
    frame, `title_padding` above and below the title's text, a resize handle
    `handle` high under the client area (none under a window of fixed size),
    and `client_padding` (width, height) between the client area and the
    frame. The frame's extents follow from these and the title's font."""
    return "\n".join([
        f"border.width: {border}", "padding.width: 3", f"padding.height: {title_padding}",
        f"window.handle.width: {handle}", f"window.client.padding.width: {client_padding[0]}",
        f"window.client.padding.height: {client_padding[1]}",
        "window.active.title.bg: flat solid", "window.active.title.bg.color: #3465a4",
        "window.inactive.title.bg: flat solid", "window.inactive.title.bg.color: #888888",
        "window.*.label.bg: parentrelative", "window.*.button.*.bg: parentrelative",
        "window.active.label.text.color: #ffffff", "window.inactive.label.text.color: #000000",
        "window.active.border.color: #203050", "window.inactive.border.color: #404040",
        "window.*.handle.bg: flat solid", "window.*.handle.bg.color: #777777",
        "window.*.grip.bg: flat solid", "window.*.grip.bg.color: #555555",
        "window.active.client.color: #a0a0ff", "window.inactive.client.color: #c0c0c0", ""])


def wait_until(condition, timeout=10, message=None, step=0.05):
    """Polls condition() until it gives a true value and returns that value.

    After timeout seconds it raises AssertionError with message (a string, or
    a function called then, so it can tell what it sees at that moment)."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            text = message() if callable(message) else message
            raise AssertionError(f"after {timeout} s: {text or 'condition not met'}")
        time.sleep(step)


class WindowChanged(AssertionError):
    """A window moved, resized, retitled or went while its pixels were read."""


class XSession:
    window_manager_runs = True  # False on a bare X server

    def __init__(self, width=1280, height=1024, dpi=None, scale_factor=None, window_manager=True,
                 openbox_theme=None):
        """dpi: the desktop's text resolution handed to X11 programs (Xft.dpi,
        as GNOME and KDE set it for a HiDPI screen); scale_factor: Qt's own
        QT_SCALE_FACTOR on top of it. window_manager: False for a bare X
        server, where a window's frame is the window itself; openbox_theme:
        the text of an openbox theme (themerc) to frame the windows with in
        place of the default one."""
        self.tmp = tempfile.mkdtemp(prefix="vislib-e2e-")
        self.size = (width, height)
        self.xvfb, self.display = self._start_server(width, height)
        self.config_home = os.path.join(self.tmp, "config")
        os.makedirs(self.config_home)
        self.env = dict(os.environ, DISPLAY=self.display, XDG_CONFIG_HOME=self.config_home,
                        QT_QPA_PLATFORM="xcb")
        for name in ("WAYLAND_DISPLAY", "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR",
                     "QT_SCREEN_SCALE_FACTORS", "QT_SCALE_FACTOR_ROUNDING_POLICY"):
            self.env.pop(name, None)
        if scale_factor is not None:
            self.env["QT_SCALE_FACTOR"] = str(scale_factor)
        if dpi is not None:
            subprocess.run(["xrdb", "-nocpp", "-merge", "-"], input=f"Xft.dpi: {dpi}\n", text=True,
                           env=self.env, check=True)
        self.processes = []
        self.xconn = _XConnection(self.display)
        self.wm = None
        self.window_manager_runs = window_manager
        if window_manager:
            arguments, env = self._openbox_config(openbox_theme)
            self.wm = subprocess.Popen(["openbox", "--sm-disable", *arguments], env=env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # Openbox takes requests from its event loop only: during its start-up
            # a request may be dropped, so each look asks anew.
            wait_until(lambda: self.xconn.wm(0.2), 10, "openbox did not start")
        self._settle_keyboard()

    def _openbox_config(self, theme):
        """openbox's arguments and environment for a theme of the session's
        own: the theme in a data folder of the session, named by a
        configuration file that is the system's with the theme's name changed."""
        if theme is None:
            return [], self.env
        folder = os.path.join(self.tmp, "themes", "vislib-e2e", "openbox-3")
        os.makedirs(folder)
        with open(os.path.join(folder, "themerc"), "w") as themerc:
            themerc.write(theme)
        with open("/etc/xdg/openbox/rc.xml") as system:
            config = re.sub(r"(<theme>\s*<name>)[^<]*(</name>)", r"\1vislib-e2e\2", system.read(), count=1)
        path = os.path.join(self.tmp, "openbox-rc.xml")
        with open(path, "w") as rc:
            rc.write(config)
        data_dirs = self.env.get("XDG_DATA_DIRS") or "/usr/local/share:/usr/share"
        return ["--config-file", path], dict(self.env, XDG_DATA_DIRS=self.tmp + ":" + data_dirs)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        self.xconn.close()  # before the server goes: Xlib ends a process whose display is lost
        for process in self.processes + [self.wm]:
            if process is not None and process.poll() is None:
                process.kill()
                process.wait()
        # Asked to end, the server removes its lock file and socket; killed,
        # it would leave them for the next server on that number to take over.
        self.xvfb.terminate()
        try:
            self.xvfb.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.xvfb.kill()
            self.xvfb.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)

    @staticmethod
    def _start_server(width, height):
        """Xvfb on a display number picked at random from a wide range.

        A server that picks its own number starts at 0 and goes up past the
        lock files that killed servers left; two servers taking over the same
        stale lock at once both believe they own the display, and programs of
        one session then land on the other's screen. A random number far
        from the low ones meets neither; a number that is in use makes the
        server end at once, and another is picked."""
        for _ in range(20):
            number = random.randrange(1000, 59000)
            read_end, write_end = os.pipe()
            server = subprocess.Popen(
                ["Xvfb", f":{number}", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(write_end)
            with os.fdopen(read_end) as pipe:
                ready = pipe.readline().strip()
            if ready == str(number):
                return server, f":{number}"
            server.wait()
        raise RuntimeError("Xvfb found no free display number")

    # -- programs -----------------------------------------------------------

    def start(self, path, *args, env=None, **popen_args):
        """Starts a program on this display, with `env` added to the session's
        environment; stdout and stderr are captured."""
        process = subprocess.Popen([str(path), *map(str, args)], env=dict(self.env, **(env or {})),
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **popen_args)
        self.processes.append(process)
        return process

    def run(self, *args, check=True, timeout=30):
        """Runs a command on this display and gives its standard output."""
        result = subprocess.run([str(a) for a in args], env=self.env, capture_output=True, text=True,
                                timeout=timeout)
        if check and result.returncode != 0:
            raise RuntimeError(f"{args} failed: {result.stderr}")
        return result.stdout

    def xdotool(self, *args, check=True):
        return self.run("xdotool", *args, check=check)

    # -- windows ------------------------------------------------------------

    def find_windows(self, title, pid=None):
        """Viewable windows whose title is exactly `title` (of process pid, if given)."""
        return [w for w in self.xconn.viewable_windows() if self.xconn.title(w) == title
                and (pid is None or self.xconn.pid(w) == pid)]

    def windows_of(self, pid):
        """Every viewable window of process pid that has a title."""
        return {w for w in self.xconn.viewable_windows() if self.xconn.pid(w) == pid and self.xconn.title(w)}

    def shown(self, window, title=None):
        """True while the window is viewable, framed by the window manager (if
        one runs) and, if title is given, still titled so: the window a test
        means to read."""
        if not self.xconn.viewable(window):
            return False
        if title is not None and self.title(window) != title:
            return False
        return not self.window_manager_runs or self.frame_extents(window) is not None

    def wait_window(self, title, timeout=15, pid=None, other_than=()):
        """The window titled `title`, once it is mapped, framed and painted.

        other_than: windows that do not count (one just closed, so that a test
        waits for the new window of that title and not the old one)."""
        def found():
            for window in self.find_windows(title, pid):
                if window not in other_than and self.shown(window, title):
                    return window
            return None

        window = wait_until(found, timeout, f"no window titled {title!r} mapped and framed")
        self.sync(window)
        return window

    def wait_no_window(self, title, timeout=10):
        wait_until(lambda: not self.find_windows(title), timeout, f"window {title!r} is still there")

    def sync(self, window, timeout=10):
        """Returns once the program owning `window` has dispatched every event
        sent to it before, and flushed what it painted for them.

        Two pings one after the other: the answer to the second comes from a
        later round of the program's event dispatch than the first, and a
        round delivers its window-system events (keys, clicks, exposures) and
        paints before the next begins."""
        for _ in range(2):
            if not self.xconn.ping(window, timeout):
                raise AssertionError(f"window {window} did not answer a ping within {timeout} s "
                                     "(gone, or its program no longer dispatches events)")

    def sync_wm(self, timeout=10):
        """Returns once the window manager has handled every event it had
        before (a focus change it must know of before it takes Alt+F4); at
        once where no window manager runs."""
        if not self.window_manager_runs:
            return
        if not self.xconn.wm(timeout):
            raise AssertionError(f"the window manager did not answer within {timeout} s")

    def title(self, window):
        return self.xconn.title(window)

    def frame_extents(self, window):
        """(left, right, top, bottom) of the frame the window manager put
        around the window, None while it has not framed it."""
        return self.xconn.frame_extents(window)

    def stored_window(self, name):
        """The window store's values for the window `name` (Left, Top, Width,
        Height, those it has), as the settings file holds them."""
        store = configparser.ConfigParser()
        store.optionxform = str
        store.read(os.path.join(self.config_home, "OpenCV", "HighGUI.conf"))
        prefix = name + "\\"
        return {key[len(prefix):]: int(value) for key, value in store["Windows"].items()
                if key.startswith(prefix) and key != prefix + "Order"} if "Windows" in store else {}

    def focused(self):
        """The window holding the input focus, or None."""
        out = self.xdotool("getwindowfocus", check=False).strip()
        return int(out) if out.isdigit() else None

    def activate(self, window):
        """Raises the window and waits until it holds the input focus and its
        program has taken the focus in."""
        self.xdotool("windowactivate", "--sync", window, check=False)
        if self.focused() != window:
            self.xdotool("windowfocus", "--sync", window, check=False)
        wait_until(lambda: self.focused() == window, 10, lambda: f"window {window} does not take the focus; "
                   f"window {self.focused()} holds it")
        self.sync_wm()
        self.sync(window)

    def click(self, window, x, y, button=1):
        """Clicks at (x, y) of the window's client area."""
        self.activate(window)
        # One xdotool call, one connection: the move reaches the server before the click.
        self.xdotool("mousemove", "--window", window, x, y, "click", button)

    def key(self, *keys, window=None):
        """Presses keys (xdotool's names) in `window`, made the focused window
        first; without a window, in whichever holds the focus."""
        if window is not None:
            self.activate(window)
        self.xdotool("key", "--delay", 50, *keys)

    def type(self, text, window=None):
        """Types text into `window` (made the focused one first), or into the
        window that holds the focus."""
        if window is not None:
            self.activate(window)
        self.xdotool("type", "--delay", 20, text)

    def choose_file(self, dialog_title, path):
        """Types a path into an open-file dialog's name field and presses Enter.

        The name field has the focus when the dialog opens. Before Enter the
        name is selected (which gives it to the X primary selection) and read
        back: a name that did not arrive whole means the window system dropped
        keys, and the test fails saying so rather than typing it again."""
        dialog = self.wait_window(dialog_title)
        self.activate(dialog)
        self._own_primary()
        self.xdotool("type", "--delay", 20, path)
        self.xdotool("key", "ctrl+a")
        # The name field takes the primary selection once it has handled every
        # key typed before Ctrl+A; a slow program may answer pings before its
        # key events are through, so the selection itself is awaited.
        held = wait_until(self._taken_primary, 15,
                          f"the dialog {dialog_title!r} never selected its name: Ctrl+A did not arrive")
        # Qt's file dialog puts the bare name of a file its list selects into
        # the field when the field is not the focus widget of an active window
        # (under load); the dialog still opens what was typed.
        if held != path and not path.endswith("/" + held):
            raise AssertionError(f"the window system dropped input: the dialog {dialog_title!r} holds "
                                 f"{held!r} after {path!r} was typed")
        self.xdotool("key", "Return")
        wait_until(lambda: not self.shown(dialog), 10, f"the dialog {dialog_title!r} did not take {path!r}")

    def close_window(self, window):
        """Closes a window the way a user does: Alt+F4 to the window manager."""
        self.activate(window)
        self.xdotool("key", "alt+F4")

    # -- pictures -----------------------------------------------------------

    def screenshot(self, save_as=None):
        image = self.xconn.screen_image((0, 0) + self.size)
        if save_as:
            image.save(save_as)
        return image

    def client_geometry(self, window):
        """(x, y, width, height) of the client area, its place on the screen
        (a reparenting window manager's frame offset counted once)."""
        geometry = self.xconn.geometry(window)
        if geometry is None:
            raise AssertionError(f"window {window} is gone")
        return geometry

    def outer_geometry(self, window):
        """(x, y, width, height) of the window with the frame around it."""
        x, y, width, height = self.client_geometry(window)
        left, right, top, bottom = self.frame_extents(window) or (0, 0, 0, 0)
        return x - left, y - top, width + left + right, height + top + bottom

    def client_image(self, window, save_as=None):
        """The window's client area as it is on the screen.

        The window is checked just before the screen is read and again just
        after: still shown, under the same title, at the same place. A window
        that changed meanwhile fails the read, so no picture of another window
        or of the window's old place is taken for it."""
        title = self.title(window)
        if not self.shown(window, title):
            raise AssertionError(f"window {window} ({title!r}) is not shown")
        geometry = self.client_geometry(window)
        image = self.xconn.screen_image(geometry)
        if not self.shown(window, title) or self.client_geometry(window) != geometry:
            raise WindowChanged(f"window {window} ({title!r}) changed while the screen was read")
        if save_as:
            image.save(save_as)
        return image

    def wait_picture_changes(self, window, timeout=15, what="the picture"):
        """Waits until the window's picture differs from the one it shows once
        its program has dispatched every event sent so far: it is still
        changing after whatever was sent to stop it."""
        self.sync(window)
        before = self.client_image(window).tobytes()
        wait_until(lambda: self.client_image(window).tobytes() != before, timeout,
                   f"{what} in window {window} stands still")

    def wait_picture_still(self, window, quiet, timeout=15, what="the picture"):
        """Waits until the window's picture has stayed the same for `quiet`
        seconds while its program kept answering sync(). A program that shows
        a new picture at least once every `quiet` seconds while it runs (say so
        where this is called) has then stopped; one merely starved of the CPU
        would not have answered."""
        self.sync(window)
        last, since = self.client_image(window).tobytes(), time.monotonic()
        deadline = since + timeout
        while time.monotonic() - since < quiet:
            if time.monotonic() > deadline:
                raise AssertionError(f"after {timeout} s: {what} in window {window} still changes")
            self.sync(window)
            now = self.client_image(window).tobytes()
            if now != last:
                last, since = now, time.monotonic()

    # -- helpers ------------------------------------------------------------

    def _settle_keyboard(self):
        """The server's first key from XTEST switches the keyboard the events
        come from, which every client hears as a new keyboard map; openbox
        then drops and takes again its key bindings, and a shortcut pressed
        meanwhile would reach the focused window instead. So a first key no
        one binds goes now, and the window manager is waited for."""
        self.xdotool("key", "shift")
        self.sync_wm()

    _SENTINEL = "vislib-e2e: nothing selected yet"

    def _own_primary(self):
        """Makes a placeholder the primary selection, held by xclip until a
        program selects text (xclip then ends)."""
        holder = subprocess.Popen(["xclip", "-quiet", "-selection", "primary", "-i"], env=self.env,
                                  stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  text=True)
        self.processes.append(holder)
        holder.stdin.write(self._SENTINEL)
        holder.stdin.close()
        wait_until(lambda: self._primary() == self._SENTINEL, 10, "xclip does not hold the primary selection")

    def _taken_primary(self):
        """The primary selection once a program has taken it from xclip, else None."""
        held = self._primary()
        return held if held != self._SENTINEL else None

    def _primary(self):
        result = subprocess.run(["xclip", "-o", "-selection", "primary"], env=self.env, capture_output=True,
                                text=True, timeout=10)
        return result.stdout if result.returncode == 0 else None


class Lines:
    """A program's standard output, line by line as it comes (the program
    flushes each line)."""

    def __init__(self, process):
        self.process = process
        self.queue = queue.Queue()
        self.reader = threading.Thread(target=self._read, args=(process.stdout,), daemon=True)
        self.reader.start()

    def close(self):
        """Ends the program, then closes its pipes once the reader has seen
        their end (a pipe closed under a blocked read would wait for it)."""
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.reader.join()
        self.process.stdout.close()
        self.process.stderr.close()

    def _read(self, stream):
        for line in stream:
            self.queue.put(line.strip())

    def expect(self, want, timeout=10):
        """The next line is `want`, within timeout seconds."""
        try:
            line = self.queue.get(timeout=timeout)
        except queue.Empty:
            raise AssertionError(f"after {timeout} s: no line, want {want!r}") from None
        if line != want:
            raise AssertionError(f"line {line!r}, want {want!r}")


class _XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XPropertyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("atom", ctypes.c_ulong),
                ("time", ctypes.c_ulong), ("state", ctypes.c_int)]


class _XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class _XImage(ctypes.Structure):
    """The leading fields of Xlib's XImage, up to the ones read here."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("client", _XClientMessage), ("property", _XPropertyEvent),
                ("pad", ctypes.c_long * 24)]


def xlib():
    """libX11 through ctypes, with the signatures of the calls the tests make."""
    x = ctypes.CDLL(ctypes.util.find_library("X11"))
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XCreateSimpleWindow.restype = ctypes.c_ulong
    x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                      ctypes.c_ulong]
    x.XDeleteProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
    x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                             ctypes.POINTER(_XEvent)]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XPending.argtypes = [ctypes.c_void_p]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_XEvent)]
    x.XConnectionNumber.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XQueryTree.restype = ctypes.c_int
    x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                             ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                             ctypes.POINTER(ctypes.c_uint)]
    x.XGetWindowAttributes.restype = ctypes.c_int
    x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_XWindowAttributes)]
    x.XTranslateCoordinates.restype = ctypes.c_int
    x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                        ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                        ctypes.POINTER(ctypes.c_ulong)]
    x.XGetWindowProperty.restype = ctypes.c_int
    x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                                     ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                     ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                     ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    x.XGetImage.restype = ctypes.POINTER(_XImage)
    x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                            ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
    return x


class _XConnection:
    """The session's own Xlib connection: round trips through the display's
    other clients, and what the tests read of windows and the screen.

    ping: _NET_WM_PING goes to a window's client, which sends it back to the
    root window, where this connection listens.
    wm: _NET_REQUEST_FRAME_EXTENTS for a window of this connection's own that
    is never mapped; the window manager answers by setting the window's
    _NET_FRAME_EXTENTS, so the answer comes after it has handled every event
    it had before (a focus change, a new keyboard map).
    Reads of a window that is gone give None (or nothing), never an error."""
    _CLIENT_MESSAGE, _PROPERTY_NOTIFY = 33, 28
    _STRUCTURE_NOTIFY = (1 << 17) | (1 << 19)  # StructureNotify, SubstructureNotify
    _SUBSTRUCTURE_REDIRECT = 1 << 20
    _PROPERTY_CHANGE = 1 << 22
    _NEW_VALUE = 0
    _IS_VIEWABLE = 2
    _ANY_PROPERTY_TYPE, _ALL_PLANES, _Z_PIXMAP = 0, 0xFFFFFFFFFFFFFFFF, 2

    def __init__(self, display):
        self.display_name = display.encode()
        self.x = None
        self.stamp = 0

    def _open(self):
        x = xlib()
        # A window gone before its ping is a BadWindow error, which must not
        # end this process as Xlib's default handler would.
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self.on_error = handler_type(lambda display, error: 0)
        x.XSetErrorHandler.argtypes = [handler_type]
        x.XSetErrorHandler(self.on_error)
        self.dpy = x.XOpenDisplay(self.display_name)
        if not self.dpy:
            raise RuntimeError(f"cannot open display {self.display_name.decode()}")
        self.root = x.XDefaultRootWindow(self.dpy)
        atom = lambda name: x.XInternAtom(self.dpy, name, 0)
        self.protocols, self.ping_atom = atom(b"WM_PROTOCOLS"), atom(b"_NET_WM_PING")
        self.request_extents, self.extents_atom = atom(b"_NET_REQUEST_FRAME_EXTENTS"), atom(b"_NET_FRAME_EXTENTS")
        self.net_name, self.wm_name, self.pid_atom = atom(b"_NET_WM_NAME"), atom(b"WM_NAME"), atom(b"_NET_WM_PID")
        self.client_list = atom(b"_NET_CLIENT_LIST")
        x.XSelectInput(self.dpy, self.root, self._STRUCTURE_NOTIFY)
        self.probe = x.XCreateSimpleWindow(self.dpy, self.root, 0, 0, 1, 1, 0, 0, 0)
        x.XSelectInput(self.dpy, self.probe, self._PROPERTY_CHANGE)
        x.XSync(self.dpy, 0)
        self.x = x

    def _send(self, to, window, message_type, mask, *data):
        event = _XEvent()
        message = event.client
        message.type = self._CLIENT_MESSAGE
        message.window = window
        message.message_type = message_type
        message.format = 32
        for i, value in enumerate(data):
            message.data[i] = value
        self.x.XSendEvent(self.dpy, to, 0, mask, ctypes.byref(event))
        self.x.XSync(self.dpy, 0)

    def _wait(self, answered, timeout):
        deadline = time.monotonic() + timeout
        event = _XEvent()
        while True:
            while self.x.XPending(self.dpy):
                self.x.XNextEvent(self.dpy, ctypes.byref(event))
                if answered(event):
                    return True
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            select.select([self.x.XConnectionNumber(self.dpy)], [], [], left)

    def ping(self, window, timeout):
        if self.x is None:
            self._open()
        self.stamp += 1
        stamp = self.stamp
        self._send(window, window, self.protocols, 0, self.ping_atom, stamp, window)
        return self._wait(lambda e: e.type == self._CLIENT_MESSAGE and e.client.message_type == self.protocols
                          and e.client.data[0] == self.ping_atom and e.client.data[1] == stamp, timeout)

    def wm(self, timeout):
        if self.x is None:
            self._open()
        self.x.XDeleteProperty(self.dpy, self.probe, self.extents_atom)
        self._send(self.root, self.probe, self.request_extents,
                   self._SUBSTRUCTURE_REDIRECT | self._STRUCTURE_NOTIFY)
        return self._wait(lambda e: e.type == self._PROPERTY_NOTIFY and e.property.window == self.probe
                          and e.property.atom == self.extents_atom and e.property.state == self._NEW_VALUE,
                          timeout)

    def close(self):
        if self.x is not None:
            self.x.XCloseDisplay(self.dpy)
            self.x = None

    def _connected(self):
        if self.x is None:
            self._open()
        return self.x

    def _property(self, window, atom, length=1024):
        """(type, format, bytes) of a window's property; None if it has none."""
        x = self._connected()
        actual_type, actual_format = ctypes.c_ulong(), ctypes.c_int()
        count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        status = x.XGetWindowProperty(self.dpy, window, atom, 0, length, 0, self._ANY_PROPERTY_TYPE,
                                      ctypes.byref(actual_type), ctypes.byref(actual_format), ctypes.byref(count),
                                      ctypes.byref(after), ctypes.byref(data))
        if status != 0 or not data.value:
            return None
        try:
            # Xlib hands 32-bit items back as C longs.
            size = {8: 1, 16: ctypes.sizeof(ctypes.c_short), 32: ctypes.sizeof(ctypes.c_long)}[actual_format.value]
            return actual_type.value, actual_format.value, ctypes.string_at(data, count.value * size)
        finally:
            x.XFree(data)

    def _cardinals(self, window, atom):
        value = self._property(window, atom)
        if value is None or value[1] != 32:
            return None
        return list((ctypes.c_long * (len(value[2]) // ctypes.sizeof(ctypes.c_long))).from_buffer_copy(value[2]))

    def title(self, window):
        """The window's title (_NET_WM_NAME, else WM_NAME); "" without one."""
        self._connected()
        for atom in (self.net_name, self.wm_name):
            value = self._property(window, atom)
            if value is not None and value[1] == 8:
                return value[2].decode("utf-8", "replace")
        return ""

    def pid(self, window):
        numbers = self._cardinals(window, self.pid_atom)
        return numbers[0] if numbers else None

    def frame_extents(self, window):
        self._connected()
        numbers = self._cardinals(window, self.extents_atom)
        return tuple(numbers) if numbers and len(numbers) == 4 else None

    def _attributes(self, window):
        attributes = _XWindowAttributes()
        if not self._connected().XGetWindowAttributes(self.dpy, window, ctypes.byref(attributes)):
            return None
        return attributes

    def viewable(self, window):
        attributes = self._attributes(window)
        return attributes is not None and attributes.map_state == self._IS_VIEWABLE

    def geometry(self, window):
        """(x, y, width, height) of the window on the screen, None once gone."""
        attributes = self._attributes(window)
        x, y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        if attributes is None or not self.x.XTranslateCoordinates(self.dpy, window, self.root, 0, 0, ctypes.byref(x),
                                                                  ctypes.byref(y), ctypes.byref(child)):
            return None
        return x.value, y.value, attributes.width, attributes.height

    def managed_windows(self):
        """The viewable windows the window manager lists as its clients: a
        few round trips, where walking the whole tree takes one per window."""
        self._connected()
        clients = self._cardinals(self.root, self.client_list) or []
        return [window for window in clients if self.viewable(window)]

    def viewable_windows(self):
        """Every viewable window of the display, the window manager's frames
        and the windows inside them alike, parents before children."""
        x = self._connected()
        found, pending = [], [self.root]
        while pending:
            parent = pending.pop()
            root, up = ctypes.c_ulong(), ctypes.c_ulong()
            children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
            if not x.XQueryTree(self.dpy, parent, ctypes.byref(root), ctypes.byref(up), ctypes.byref(children),
                                ctypes.byref(count)):
                continue
            kids = [children[i] for i in range(count.value)]
            if children:
                x.XFree(children)
            for kid in kids:
                if self.viewable(kid):
                    found.append(kid)
                    pending.append(kid)
        return found

    def screen_image(self, area):
        """The screen's pixels in area (x, y, width, height) as an RGB image."""
        x = self._connected()
        left, top, width, height = area
        image = x.XGetImage(self.dpy, self.root, left, top, width, height, self._ALL_PLANES, self._Z_PIXMAP)
        if not image:
            raise AssertionError(f"the screen's pixels at {area} cannot be read")
        try:
            if image.contents.bits_per_pixel != 32:
                raise AssertionError(f"the screen has {image.contents.bits_per_pixel} bits a pixel, not 32")
            line = image.contents.bytes_per_line
            pixels = ctypes.string_at(image.contents.data, line * height)
            return Image.frombuffer("RGB", (width, height), pixels, "raw", "BGRX", line, 1)
        finally:
            x.XDestroyImage(image)
