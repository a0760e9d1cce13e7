"""A Wayland desktop for tests: GNOME's compositor, mutter, run headless with
its XWayland, in a runtime folder of its own.

Programs start as on such a desktop (XDG_SESSION_TYPE=wayland, WAYLAND_DISPLAY,
no QT_QPA_PLATFORM), with or without XWayland's DISPLAY. The X side is looked
at with XSession's helpers; XTEST input never reaches the compositor's own key
bindings, so a window is closed the way a panel asks for it (_NET_CLOSE_WINDOW)."""
import ctypes
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

from xsession import XSession, _XConnection, _XEvent, wait_until, xlib

START_TIMEOUT = 15


class MutterSession(XSession):
    def __init__(self, width=1280, height=800):
        # XSession's Xvfb and openbox are not wanted: only its helpers are.
        self.tmp = tempfile.mkdtemp(prefix="vislib-mutter-")
        self.processes = []
        self.mutter = None
        self.xconn = None
        self.saved_authority = os.environ.get("XAUTHORITY")
        try:
            self._start_mutter(width, height)
        except BaseException:
            self.close()
            raise

    def _start_mutter(self, width, height):
        if not shutil.which("mutter") or not shutil.which("Xwayland"):
            raise RuntimeError("mutter or Xwayland is not installed (scripts/install-deps installs them)")
        _ensure_x11_socket_folder()
        self.runtime = os.path.join(self.tmp, "runtime")
        os.makedirs(self.runtime, mode=0o700)
        self.config_home = os.path.join(self.tmp, "config")
        os.makedirs(self.config_home)
        log_path = os.path.join(self.tmp, "mutter.log")
        base = {k: v for k, v in os.environ.items()
                if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM")}
        base.update(XDG_RUNTIME_DIR=self.runtime, XDG_CONFIG_HOME=self.config_home,
                    XDG_SESSION_TYPE="wayland", XDG_CURRENT_DESKTOP="GNOME")
        with open(log_path, "w") as log:
            self.mutter = subprocess.Popen(
                ["dbus-run-session", "--", "mutter", "--wayland", "--headless",
                 "--virtual-monitor", f"{width}x{height}"],
                env=base, stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        display = self._wait_log(log_path, r"Using public X11 display (:\d+)")
        wayland = self._wait_log(log_path, r"Using Wayland display name '([^']+)'")
        authority = self._wait_file(os.path.join(self.runtime, ".mutter-Xwaylandauth.*"), log_path)
        self.wayland_env = dict(base, WAYLAND_DISPLAY=wayland)
        self.env = dict(self.wayland_env, DISPLAY=display, XAUTHORITY=authority)
        self.display = display
        # The session's own connection to XWayland is this process's: it needs the authority.
        os.environ["XAUTHORITY"] = authority
        self.xconn = _XConnection(display)
        wait_until(lambda: self.xconn.wm(0.2), START_TIMEOUT, "mutter does not manage X windows")
        self._settle_keyboard()

    def close(self):
        if self.xconn:
            self.xconn.close()
        if self.saved_authority is None:
            os.environ.pop("XAUTHORITY", None)
        else:
            os.environ["XAUTHORITY"] = self.saved_authority
        for process in self.processes:
            if process.poll() is None:
                process.kill()
                process.wait()
        if self.mutter and self.mutter.poll() is None:
            os.killpg(self.mutter.pid, signal.SIGTERM)
            try:
                self.mutter.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(self.mutter.pid, signal.SIGKILL)
                self.mutter.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)

    # -- programs -----------------------------------------------------------

    def start(self, path, *args, x11=True, env=None, **popen_args):
        """Starts a program on the desktop, with XWayland's DISPLAY or without,
        and `env` added to that environment."""
        process = subprocess.Popen([str(path), *map(str, args)],
                                   env=dict(self.env if x11 else self.wayland_env, **(env or {})),
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                   **popen_args)
        self.processes.append(process)
        return process

    # -- windows ------------------------------------------------------------

    def close_window(self, window):
        """Asks the compositor to close an X window, as its panel would."""
        subprocess.run([sys.executable, os.path.abspath(__file__), "close", str(window)],
                       env=self.env, check=True)

    def store_path(self):
        return os.path.join(self.config_home, "OpenCV", "HighGUI.conf")

    # -- helpers ------------------------------------------------------------

    def _wait_log(self, log_path, pattern):
        def found():
            with open(log_path) as log:
                match = re.search(pattern, log.read())
            if match:
                return match.group(1)
            if self.mutter.poll() is not None:
                raise AssertionError("mutter ended: " + self._log_tail(log_path))
            return None

        return wait_until(found, START_TIMEOUT, lambda: "mutter did not start: " + self._log_tail(log_path))

    def _wait_file(self, pattern, log_path):
        return wait_until(lambda: next(iter(glob.glob(pattern)), None), START_TIMEOUT,
                          lambda: "XWayland wrote no authority file: " + self._log_tail(log_path))

    @staticmethod
    def _log_tail(log_path):
        with open(log_path) as log:
            return " | ".join(log.read().strip().splitlines()[-3:])


X11_SOCKETS = "/tmp/.X11-unix"


def _ensure_x11_socket_folder():
    """Makes the X servers' socket folder as the system's boot-time rule
    (tmpfiles.d/x11.conf) does, where nothing made it yet (a fresh container):
    mutter would make it itself without the others' write permission, then
    refuse it and end before XWayland starts."""
    try:
        os.mkdir(X11_SOCKETS)
    except FileExistsError:
        return  # one made otherwise is mutter's to judge
    os.chmod(X11_SOCKETS, 0o1777)


def send_net_close_window(window):
    """The EWMH request a pager sends to close a window: the window manager
    then asks the program to close it, as when the user clicks its close box.
    The display is the environment's (DISPLAY, XAUTHORITY)."""
    x11 = xlib()
    display = x11.XOpenDisplay(None)
    if not display:
        raise RuntimeError(f"cannot open {os.environ.get('DISPLAY')}")
    event = _XEvent()
    event.client.type = 33  # ClientMessage
    event.client.window = window
    event.client.message_type = x11.XInternAtom(display, b"_NET_CLOSE_WINDOW", 0)
    event.client.format = 32
    event.client.data[1] = 2  # the request comes from a pager
    substructure = (1 << 19) | (1 << 20)  # SubstructureNotify | SubstructureRedirect
    x11.XSendEvent(display, x11.XDefaultRootWindow(display), 0, substructure, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


if __name__ == "__main__":
    # mutter_session.py close WINDOW: run with the session's X environment.
    send_net_close_window(int(sys.argv[2]))
