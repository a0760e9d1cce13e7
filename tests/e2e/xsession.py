"""A virtual X display with a window manager, and a user's hands on it.

Each test gets its own Xvfb (display number chosen by the server), openbox,
and a temporary XDG_CONFIG_HOME so the window store is never the user's own.
Keys and clicks go through XTEST (xdotool without --window), as a person's
would; screenshots come from ImageMagick's import as Pillow images."""
import io
import os
import re
import shutil
import subprocess
import tempfile
import time

from PIL import Image

BUILD = os.environ.get("VISLIB_BUILD", os.path.join(os.path.dirname(__file__), "../../build"))


def program(name):
    """Path of a built program of the kit, e.g. program("picview")."""
    return os.path.join(BUILD, name, name)


class XSession:
    def __init__(self, width=1280, height=1024):
        self.tmp = tempfile.mkdtemp(prefix="vislib-e2e-")
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        self.config_home = os.path.join(self.tmp, "config")
        os.makedirs(self.config_home)
        self.env = dict(os.environ, DISPLAY=self.display, XDG_CONFIG_HOME=self.config_home,
                        QT_QPA_PLATFORM="xcb", QT_ENABLE_HIGHDPI_SCALING="0")
        self.env.pop("WAYLAND_DISPLAY", None)
        self.processes = []
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self._wait_for(self._wm_running, 10, "openbox did not start")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        for process in self.processes + [self.wm, self.xvfb]:
            if process.poll() is None:
                process.kill()
                process.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)

    # -- programs -----------------------------------------------------------

    def start(self, path, *args, **popen_args):
        """Starts a program on this display; stdout and stderr are captured."""
        process = subprocess.Popen([path, *args], env=self.env, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True, **popen_args)
        self.processes.append(process)
        return process

    # -- windows ------------------------------------------------------------

    def run(self, *args, check=True):
        result = subprocess.run(list(args), env=self.env, capture_output=True, text=True)
        if check and result.returncode != 0:
            raise RuntimeError(f"{args} failed: {result.stderr}")
        return result.stdout

    def xdotool(self, *args, check=True):
        return self.run("xdotool", *[str(a) for a in args], check=check)

    def find_windows(self, title):
        """Visible windows whose title is exactly `title`."""
        out = self.xdotool("search", "--onlyvisible", "--name", "^" + re.escape(title) + "$",
                           check=False)
        return [int(w) for w in out.split()]

    def wait_window(self, title, timeout=15):
        found = []
        self._wait_for(lambda: found.extend(self.find_windows(title)) or found, timeout,
                       f"no window titled {title!r}")
        return found[0]

    def wait_no_window(self, title, timeout=10):
        self._wait_for(lambda: not self.find_windows(title), timeout,
                       f"window {title!r} is still there")

    def frame_extents(self, window):
        """(left, right, top, bottom) of the frame the window manager put around it."""
        out = self.run("xprop", "-id", str(window), "_NET_FRAME_EXTENTS", check=False)
        numbers = [int(n) for n in re.findall(r"\d+", out.split("=", 1)[-1])] if "=" in out else []
        return tuple(numbers) if len(numbers) == 4 else (0, 0, 0, 0)

    def activate(self, window):
        self.xdotool("windowactivate", "--sync", window, check=False)
        self.xdotool("windowfocus", "--sync", window, check=False)
        time.sleep(0.2)

    def click(self, window, x, y, button=1):
        """Clicks at (x, y) of the window's client area."""
        self.activate(window)
        self.xdotool("mousemove", "--window", window, x, y)
        self.xdotool("click", button)

    def key(self, *keys, window=None):
        if window is not None:
            self.activate(window)
        self.xdotool("key", "--delay", 50, *keys)

    def type(self, text, window=None):
        if window is not None:
            self.activate(window)
        self.xdotool("type", "--delay", 20, text)

    def choose_file(self, dialog_title, path, attempts=3):
        """Types a path into an open-file dialog's name field and presses Enter.

        Under load a dialog can miss keys sent while it is still settling; a
        person then retypes the name, and so does this (Ctrl+A first, so the
        retyped name replaces what arrived)."""
        for _ in range(attempts):
            dialog = self.wait_window(dialog_title)
            self.activate(dialog)
            self.xdotool("key", "ctrl+a")
            self.xdotool("type", "--delay", 20, path)
            self.xdotool("key", "Return")
            if wait_until(lambda: not self.find_windows(dialog_title), timeout=5):
                return
        raise TimeoutError(f"the dialog {dialog_title!r} did not take {path!r}")

    def close_window(self, window):
        """Closes a window the way a user does: Alt+F4 to the window manager."""
        self.activate(window)
        self.xdotool("key", "alt+F4")

    # -- pictures -----------------------------------------------------------

    def screenshot(self, save_as=None):
        png = subprocess.run(["/usr/bin/import", "-display", self.display, "-window", "root",
                              "png:-"], capture_output=True, check=True).stdout
        image = Image.open(io.BytesIO(png)).convert("RGB")
        if save_as:
            image.save(save_as)
        return image

    def client_geometry(self, window):
        """(x, y, width, height) of the client area from xwininfo's absolute
        position; xdotool's getwindowgeometry counts a reparenting window
        manager's frame offset twice."""
        out = self.run("xwininfo", "-id", str(window))
        field = lambda name: int(re.search(name + r":\s+(-?\d+)", out).group(1))
        return (field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                field("Height"))

    def outer_geometry(self, window):
        """(x, y, width, height) of the window with the frame around it."""
        x, y, width, height = self.client_geometry(window)
        left, right, top, bottom = self.frame_extents(window)
        return x - left, y - top, width + left + right, height + top + bottom

    def client_image(self, window, save_as=None):
        """The window's client area as it is on the screen (by client_geometry)."""
        x, y, w, h = self.client_geometry(window)
        image = self.screenshot().crop((x, y, x + w, y + h))
        if save_as:
            image.save(save_as)
        return image

    # -- helpers ------------------------------------------------------------

    def _wm_running(self):
        out = self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False)
        return "window id" in out

    @staticmethod
    def _wait_for(condition, timeout, message):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.05)
        raise TimeoutError(message)


def wait_until(condition, timeout=10, step=0.05):
    """True as soon as condition() is, False after timeout seconds."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(step)
    return False
