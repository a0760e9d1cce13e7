"""The show_image example on a real display, used as a person would: its
picture under its trackbar, a click on the trackbar that brightens it, a
click that prints the pixel under the mouse (as loaded, not brightened), and
Alt+F4 that ends the program through the window-closed notice."""
import os
import re
import sys
import tempfile
import unittest
from pathlib import Path

from PIL import Image

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
from xsession import XSession, wait_until  # noqa: E402

BUILD = Path(os.environ["VISLIB_BUILD"])
SHOW_IMAGE = BUILD / "examples" / "show_image"
SIZE = (200, 150)
# Quadrants, (R, G, B): top left, top right, bottom left, bottom right.
QUADRANTS = [(255, 0, 0), (0, 160, 0), (0, 0, 255), (255, 255, 0)]


def quadrant_colour(x, y):
    return QUADRANTS[(2 if y >= SIZE[1] // 2 else 0) + (1 if x >= SIZE[0] // 2 else 0)]


class ShowImage(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.picture = Path(self.tmp.name) / "quadrants.png"
        image = Image.new("RGB", SIZE)
        for y in range(SIZE[1]):
            for x in range(SIZE[0]):
                image.putpixel((x, y), quadrant_colour(x, y))
        image.save(self.picture)
        self.session = XSession()

    def tearDown(self):
        self.session.close()
        self.tmp.cleanup()

    def test_shows_the_picture_prints_a_click_and_ends_when_closed(self):
        process = self.session.start(SHOW_IMAGE, self.picture)
        window = self.session.wait_window("show_image")
        # The window is mapped first and laid out as the events run.
        size = lambda: self.session.client_geometry(window)[2:]
        wait_until(lambda: size()[1] > SIZE[1], 5, lambda: f"no trackbar row above the picture: {size()}")
        width, height = size()
        self.assertEqual(width, SIZE[0])

        # The picture fills the bottom of the window, under the trackbar.
        top = height - SIZE[1]
        corners = [(20, 20), (180, 20), (20, 130), (180, 130)]
        shown = lambda: [self.session.client_image(window).getpixel((x, top + y)) for x, y in corners]
        want = [quadrant_colour(x, y) for x, y in corners]
        wait_until(lambda: shown() == want, 5, lambda: f"corners {shown()}, want {want}")

        # A click on the trackbar's groove moves it up: the picture brightens.
        self.session.click(window, width - 8, top // 2)
        red = lambda: self.session.client_image(window).getpixel((20, top + 20))
        wait_until(lambda: red()[1] > 0, 5, lambda: f"not brightened: {red()}")
        self.assertEqual(red()[0], 255)
        self.assertEqual(red()[1], red()[2])

        self.session.click(window, 150, top + 120)
        self.session.close_window(window)
        wait_until(lambda: process.poll() is not None, 10, "still running after its window was closed")
        out, err = process.communicate()
        self.assertEqual(process.returncode, 0, err)
        match = re.search(r"\((\d+), (\d+)\): red (\d+) green (\d+) blue (\d+)", out)
        self.assertIsNotNone(match, f"no click printed: {out!r}")
        x, y, *rgb = map(int, match.groups())
        self.assertLessEqual(abs(x - 150) + abs(y - 120), 2, f"clicked (150, 120), printed ({x}, {y})")
        self.assertEqual(tuple(rgb), quadrant_colour(x, y))


if __name__ == "__main__":
    unittest.main(verbosity=2)
