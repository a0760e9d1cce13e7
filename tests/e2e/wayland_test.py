"""Image windows on a Wayland desktop (headless mutter with XWayland), started
as from that desktop's session: XDG_SESSION_TYPE=wayland, WAYLAND_DISPLAY, and
no QT_QPA_PLATFORM. With XWayland's DISPLAY the library uses the X11 platform,
so a window goes where it is moved and the store tells the truth; without it
the program runs on Wayland and stores no place it cannot know."""
import configparser
import os
import subprocess
import unittest

from mutter_session import MutterSession
from xsession import BUILD, program, wait_until

HELPER = os.path.join(BUILD, "tests", "e2e", "place_helper")
ABRIR = (8 + 75 // 2, 16 + 25 // 2)  # the middle of picview's Button1


class WaylandDesktop(unittest.TestCase):
    def setUp(self):
        # mutter and Xwayland are among the suite's packages (scripts/install-deps):
        # a desktop that does not start fails the test rather than skipping it.
        self.desktop = MutterSession()
        self.addCleanup(self.desktop.close)

    def helper(self, name, x11, env=None):
        process = self.desktop.start(HELPER, name, x11=x11, env=env, stdin=subprocess.PIPE)
        self.addCleanup(process.stdout.close)
        self.addCleanup(process.stderr.close)
        return process

    def command(self, process, line):
        process.stdin.write(line + "\n")
        process.stdin.flush()

    def end(self, process):
        """Ends the helper; returns what it wrote to its standard error."""
        self.command(process, "end")
        process.stdin.close()
        status = process.wait(timeout=10)
        errors = process.stderr.read()
        self.assertEqual(status, 0, errors)
        return errors

    def stored(self, name):
        """The store's keys for the window `name`, as the settings file has them."""
        store = configparser.ConfigParser()
        store.optionxform = str
        store.read(self.desktop.store_path())
        prefix = name + "\\"
        return {key[len(prefix):]: int(value) for key, value in store["Windows"].items()
                if key.startswith(prefix) and key != prefix + "Order"} if "Windows" in store else {}

    def write_store(self, name, left, top, width, height):
        os.makedirs(os.path.dirname(self.desktop.store_path()), exist_ok=True)
        with open(self.desktop.store_path(), "w") as store:
            store.write(f"[Windows]\n{name}\\Left={left}\n{name}\\Top={top}\n"
                        f"{name}\\Width={width}\n{name}\\Height={height}\n{name}\\Order=1\n")

    def test_with_xwayland_a_moved_window_is_where_it_was_moved_and_stored_there(self):
        process = self.helper("Lugar", x11=True)
        self.assertEqual(process.stdout.readline().strip(), "platform xcb")
        window = self.desktop.wait_window("Lugar")
        outer = lambda: self.desktop.outer_geometry(window)
        # A new window's outer size, the compositor's title bar included.
        wait_until(lambda: outer()[2:] == (320, 320), 5, lambda: f"outer geometry {outer()}")

        self.command(process, "move 300 200")
        self.assertEqual(process.stdout.readline().strip(), "moved")
        wait_until(lambda: outer() == (300, 200, 320, 320), 5, lambda: f"outer geometry {outer()}")
        # The program has seen it too before it stores the frame.
        self.desktop.sync(window)
        self.end(process)
        self.assertEqual(self.stored("Lugar"), {"Left": 300, "Top": 200, "Width": 320, "Height": 320})

    def test_without_an_x_server_the_program_runs_on_wayland_and_stores_no_place(self):
        self.write_store("Guardada", 111, 222, 400, 300)
        # The stored size comes back and is stored again; a place is never written.
        cases = (("Guardada", {"Left": 111, "Top": 222, "Width": 400, "Height": 300}),
                 ("Nueva", {"Width": 320, "Height": 320}))
        for name, want in cases:
            with self.subTest(name):
                process = self.helper(name, x11=False)
                self.assertEqual(process.stdout.readline().strip(), "platform wayland")
                self.command(process, "move 300 200")
                self.assertEqual(process.stdout.readline().strip(), "moved")
                self.assertEqual(self.desktop.find_windows(name), [], "the window is on the X server")
                self.end(process)
                self.assertEqual(self.stored(name), want)

    def test_a_platform_the_user_chose_stands_and_an_unreachable_x_server_leaves_wayland(self):
        """Falling back says nothing: Qt's own attempt at the X server that is
        not there would print "could not connect to display" and "Could not
        load the Qt platform plugin "xcb"", and so would a list of the user's
        whose first entry fails."""
        cases = (("QT_QPA_PLATFORM=wayland beside DISPLAY", True, {"QT_QPA_PLATFORM": "wayland"}, "wayland"),
                 ("QT_QPA_PLATFORM=xcb", True, {"QT_QPA_PLATFORM": "xcb"}, "xcb"),
                 ("DISPLAY naming no server", False, {"DISPLAY": ":59999"}, "wayland"),
                 ("QT_QPA_PLATFORM=xcb;wayland, DISPLAY naming no server", False,
                  {"DISPLAY": ":59999", "QT_QPA_PLATFORM": "xcb;wayland"}, "wayland"))
        for label, x11, env, platform in cases:
            with self.subTest(label):
                process = self.helper("Elegida", x11=x11, env=env)
                self.assertEqual(process.stdout.readline().strip(), f"platform {platform}")
                errors = self.end(process)
                for line in errors.splitlines():
                    self.assertNotRegex(line, "qt.qpa.xcb|qt.qpa.plugin|platform plugin|connect to display")

    def test_picview_imagen_reopens_where_it_was_closed_in_a_later_run(self):
        picture = os.path.join(self.desktop.tmp, "picture.ppm")
        with open(picture, "wb") as out:
            out.write(b"P6 8 8 255\n" + bytes([200, 40, 40]) * 64)
        placed = None
        for run in ("first", "later"):
            with self.subTest(run):
                process = self.desktop.start(program("picview"))
                self.addCleanup(process.stdout.close)
                self.addCleanup(process.stderr.close)
                form = self.desktop.wait_window("Ver imagen...")
                # The form is placed again once its frame is known: clicked before, the click may miss.
                wait_until(lambda: self.desktop.outer_geometry(form)[2:] == (458, 148), 5,
                           lambda: f"form outer geometry {self.desktop.outer_geometry(form)}")
                self.desktop.click(form, *ABRIR)
                self.desktop.choose_file("Open", picture)
                window = self.desktop.wait_window("Imagen")
                outer = lambda: self.desktop.outer_geometry(window)
                if placed is None:
                    # A new window reaches its outer size once the frame is known; a change
                    # of size seen after the move must not pass for the move.
                    wait_until(lambda: outer()[2:] == (320, 320), 5, lambda: f"outer geometry {outer()}")
                    self.desktop.xdotool("windowmove", "--sync", window, 640, 150)
                    client = lambda: self.desktop.client_geometry(window)
                    # Under mutter xdotool's position is the client area's.
                    wait_until(lambda: client()[:2] == (640, 150), 5, lambda: f"client geometry {client()}")
                    self.desktop.sync(window)
                    placed = outer()
                else:
                    wait_until(lambda: outer() == placed, 5, lambda: f"back at {outer()}, was {placed}")
                self.desktop.close_window(window)
                self.desktop.wait_no_window("Imagen")
                self.desktop.close_window(form)
                self.assertEqual(process.wait(timeout=10), 0, process.stderr.read())


if __name__ == "__main__":
    unittest.main()
