"""Windows on an X server with no window manager, as in a container or a
kiosk: no frame is reported, so a window's frame is the window itself.
Image windows go where cvMoveWindow puts them, at once, and the window store
keeps the place and size they really have, also after a user moved them; a
form's client area is its outer size, centred."""
import unittest

from window_place_test import Helper
from xsession import XSession, program, wait_until


class BareXServer(unittest.TestCase):
    def setUp(self):
        self.x = XSession(window_manager=False)
        self.addCleanup(self.x.close)

    def test_the_store_keeps_the_place_and_size_a_window_really_has(self):
        helper = Helper(self, self.x)
        # name, flags, the program's calls after cvNamedWindow, the client area they give
        cases = [("Auto", 1, ["move Auto 300 200", "show Auto 200 150"], (200, 150)),
                 ("Libre", 0, ["move Libre 300 200", "show Libre 64 48", "resize Libre 200 100"], (200, 100))]
        for name, flags, calls, size in cases:
            with self.subTest(name):
                helper.run(f"open {name} {flags}", *calls)
                window = self.x.wait_window(name)
                client = lambda: self.x.client_geometry(window)
                wait_until(lambda: client() == (300, 200, *size), 5,
                           lambda: f"{name}: client area {client()}, want (300, 200) and {size}")
                # The user's move, made straight on the window as nothing else frames it.
                self.x.xdotool("windowmove", window, 500, 400)
                wait_until(lambda: client()[:2] == (500, 400), 5, lambda: f"{name} not moved: {client()}")
                self.x.sync(window)
                helper.run(f"destroy {name}")
                self.assertEqual(self.x.stored_window(name), {"Left": 500, "Top": 400, "Width": size[0],
                                                              "Height": size[1]})
        # Destroyed with no event since the move: the place asked for, in the first frame's size.
        helper.run("open Pronto 0", "move Pronto 260 180", "destroy Pronto")
        self.assertEqual(self.x.stored_window("Pronto"), {"Left": 260, "Top": 180, "Width": 320, "Height": 320})

    def test_a_form_is_its_outer_size_centred(self):
        process = self.x.start(program("picview"))
        self.addCleanup(process.communicate)
        self.addCleanup(process.kill)
        form = self.x.wait_window("Ver imagen...")
        want = ((1280 - 458) // 2, (1024 - 148) // 2, 458, 148)
        wait_until(lambda: self.x.client_geometry(form) == want, 5,
                   lambda: f"form's client area {self.x.client_geometry(form)}, want {want}")


if __name__ == "__main__":
    unittest.main()
