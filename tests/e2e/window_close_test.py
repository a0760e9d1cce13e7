"""An image window closed through the window manager tells its mouse callback
(event 10) and opens again where it was, in the same run and in the next one
(when the program ended with it open). The stretched picture shows four
hard-edged blocks."""
import os
import unittest

from xsession import BUILD, Lines, XSession, wait_until

HELPER = os.path.join(BUILD, "tests", "e2e", "window_close_helper")
TITLE = "Prueba"
SHOTS = os.environ.get("VISLIB_E2E_SHOTS")  # a folder to keep the screenshots in, if set
BLOCKS = {(0, 0): (0, 0, 255), (1, 0): (0, 255, 0), (0, 1): (255, 0, 0), (1, 1): (255, 255, 255)}


def start_helper(test):
    """The helper started in test's session (test.x), once its window is
    open: its process and the lines it prints, closed when the test ends."""
    helper = test.x.start(HELPER)
    lines = Lines(helper)
    test.addCleanup(lines.close)
    lines.expect("open")
    return helper, lines


class WindowClose(unittest.TestCase):
    def setUp(self):
        self.x = XSession()
        self.addCleanup(self.x.close)

    def start_helper(self):
        return start_helper(self)

    def wait_frame(self, window, want, what):
        """Waits until the window with its frame is at `want`, (x, y, width, height)."""
        wait_until(lambda: self.x.outer_geometry(window) == want, 10,
                   lambda: f"{what} at {self.x.outer_geometry(window)}, want {want}")

    def assert_blocks(self, window):
        image = self.x.client_image(window, SHOTS and os.path.join(SHOTS, "stretched.png"))
        w, h = image.size
        for (bx, by), rgb in BLOCKS.items():
            for fx, fy in ((0.05, 0.05), (0.45, 0.45)):
                x, y = int((bx * 0.5 + fx) * w), int((by * 0.5 + fy) * h)
                self.assertEqual(image.getpixel((x, y)), rgb, f"pixel ({x}, {y}) of block {bx},{by}")
        # The edge between blocks is one step: no blended column.
        row = {image.getpixel((x, h // 4)) for x in range(w)}
        self.assertEqual(row, {BLOCKS[0, 0], BLOCKS[1, 0]}, "blended colours on a row")

    def test_a_closed_window_tells_its_callback_and_opens_again_where_it_was(self):
        helper, lines = self.start_helper()
        window = self.x.wait_window(TITLE)
        wait_until(lambda: self.x.outer_geometry(window)[2:] == (320, 320), 10,
                   lambda: f"first window's frame is {self.x.outer_geometry(window)}, want 320 x 320")
        self.x.xdotool("windowsize", "--sync", window, 400, 300)
        self.x.xdotool("windowmove", "--sync", window, 210, 170)
        wait_until(lambda: self.x.client_geometry(window)[2:] == (400, 300), 10,
                   lambda: f"window not resized: {self.x.client_geometry(window)}")
        self.x.sync(window)  # the helper has taken the new size and repainted
        before = self.x.outer_geometry(window)
        self.assert_blocks(window)

        self.x.close_window(window)
        lines.expect("closed 10 0 0 0")
        lines.expect("open")
        reopened = self.x.wait_window(TITLE, other_than=(window,))
        self.wait_frame(reopened, before, "reopened")

        self.x.xdotool("windowmove", "--sync", reopened, 150, 120)
        self.x.sync(reopened)
        left_open = self.x.outer_geometry(reopened)
        self.x.type("q", window=reopened)
        lines.expect("key 113")
        self.assertEqual(helper.wait(timeout=10), 0)
        self.x.wait_no_window(TITLE)

        helper, _ = self.start_helper()
        self.wait_frame(self.x.wait_window(TITLE), left_open, "next run opened")


if __name__ == "__main__":
    unittest.main()
