"""Image windows on Wayland itself (headless mutter, the program given no X
server), where the compositor places windows and the store keeps sizes only.
Where Qt draws no decorations of its own (the compositor's frame, as sway's
and kwin's, or none) no frame is reported and a window's frame is the window
itself: the store keeps the size the window really has."""
import unittest

from mutter_session import MutterSession
from window_place_test import Helper

BARE = {"QT_WAYLAND_DISABLE_WINDOWDECORATION": "1"}


class WaylandFrames(unittest.TestCase):
    def test_the_store_keeps_the_size_a_window_really_has(self):
        desktop = MutterSession()
        self.addCleanup(desktop.close)
        helper = Helper(self, desktop, x11=False, env=BARE)
        # name, the program's calls, the client area they give
        cases = [("Auto", ["open Auto 1", "show Auto 100 75"], (100, 75)),
                 ("Libre", ["open Libre 0", "show Libre 64 48", "resize Libre 200 100"], (200, 100)),
                 ("Nueva", ["open Nueva 0", "show Nueva 64 48"], (320, 320))]
        for name, calls, (width, height) in cases:
            with self.subTest(name):
                helper.run(*calls, f"exposed {name}")
                helper.run(f"destroy {name}")
                self.assertEqual(desktop.stored_window(name), {"Width": width, "Height": height})


if __name__ == "__main__":
    unittest.main()
