"""cvMoveWindow and cvResizeWindow on a real X server with openbox, as
programs call them: the frame's top-left corner goes where asked, also when
the move comes between cvNamedWindow and the first cvShowImage with no event
in between, and the window store keeps that place; the picture area takes
the size asked for, with the trackbar rows on top of it. Frames and client
areas are read from the X server, the picture area off the screen."""
import os
import subprocess
import unittest

from xsession import BUILD, Lines, WindowChanged, XSession, wait_until

HELPER = os.path.join(BUILD, "tests", "e2e", "window_place_helper")
SHOTS = os.environ.get("VISLIB_E2E_SHOTS")  # a folder to keep the screenshots in, if set
GREEN = (0, 255, 0)


class Helper:
    """The helper program: one line of commands at a time, run without an
    event between them."""

    def __init__(self, test, session, **start_args):
        self.process = session.start(HELPER, stdin=subprocess.PIPE, **start_args)
        self.lines = Lines(self.process)
        test.addCleanup(self.lines.close)
        test.addCleanup(self.process.stdin.close)
        self.lines.expect("ready")

    def run(self, *commands):
        line = ";".join(commands)
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        self.lines.expect("done " + line)


def picture_area(session, window):
    """(left, top, width, height) of the green picture inside the client area."""
    image = session.client_image(window)
    green = [(x, y) for y in range(image.height) for x in range(image.width)
             if image.getpixel((x, y)) == GREEN]
    if not green:
        return None
    xs, ys = [x for x, _ in green], [y for _, y in green]
    return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


class WindowPlace(unittest.TestCase):
    def setUp(self):
        self.x = XSession()
        self.addCleanup(self.x.close)
        self.helper = Helper(self, self.x)

    def expect_frame_at(self, title, place, size=(320, 320)):
        """The window's frame settles at place with the given outer size."""
        window = self.x.wait_window(title)
        want = (*place, *size)
        wait_until(lambda: self.x.outer_geometry(window) == want, 5,
                   lambda: f"{title}: frame (left, top, width, height) have {self.x.outer_geometry(window)}, "
                           f"want {want}")
        return window

    def expect_placed(self, title, corner, client_size):
        """The window's frame corner settles at corner, its client area at client_size."""
        window = self.x.wait_window(title)
        placed = lambda: (self.x.outer_geometry(window)[:2], self.x.client_geometry(window)[2:])
        wait_until(lambda: placed() == (corner, client_size), 5,
                   lambda: f"{title}: frame corner and client size have {placed()}, want {corner}, {client_size}")

    def expect_picture(self, window, size):
        """The picture area is size, at the bottom of the client area and as
        wide as it, under the trackbar rows."""
        def sized():
            try:
                area = picture_area(self.x, window)
            except WindowChanged:  # still being resized
                return None
            return area if area and area[2:] == size else None

        area = wait_until(sized, 5, lambda: f"picture area (left, top, width, height) have "
                                            f"{picture_area(self.x, window)}, want size {size}")
        _, _, client_width, client_height = self.x.client_geometry(window)
        self.assertEqual(area[:2], (0, client_height - size[1]), "picture area's corner in the client area")
        self.assertEqual(client_width, size[0], "client width")
        return area

    def test_move_places_the_frame_before_and_after_the_first_show_and_the_store_keeps_it(self):
        run = self.helper.run
        run("open Antes 0", "move Antes 200 150")
        self.expect_frame_at("Antes", (200, 150))
        run("show Antes 64 48")
        self.expect_frame_at("Antes", (200, 150))
        run("move Antes 300 250")
        self.expect_frame_at("Antes", (300, 250))

        # A program's usual run of calls; a size asked for before the frame
        # is there is kept as the window is placed.
        run("open Entrada 0", "move Entrada 520 140", "show Entrada 64 48")
        self.expect_frame_at("Entrada", (520, 140))
        run("open Reparto 0", "move Reparto 700 420", "show Reparto 64 48", "resize Reparto 200 100")
        self.expect_placed("Reparto", (700, 420), (200, 100))
        # An autosize window takes the picture's size at its first show.
        run("open Auto 1", "move Auto 240 600", "show Auto 64 48")
        self.expect_placed("Auto", (240, 600), (64, 48))

        # Reopened at its stored place and resized at once, as a program's
        # cvNamedWindow, cvShowImage and cvResizeWindow do: the place stays the frame's.
        run("destroy Reparto")
        self.x.wait_no_window("Reparto")
        run("open Reparto 0", "show Reparto 64 48", "resize Reparto 150 90")
        self.expect_placed("Reparto", (700, 420), (150, 90))

        # The store keeps the place asked for, also of a window destroyed
        # before its frame was ever known.
        run("destroy Antes")
        self.x.wait_no_window("Antes")
        run("open Antes 0")
        self.expect_frame_at("Antes", (300, 250))
        run("open Pronto 0", "move Pronto 260 180", "destroy Pronto")
        run("open Pronto 0")
        self.expect_frame_at("Pronto", (260, 180))

    def test_resize_gives_the_picture_its_size_under_the_trackbar_rows(self):
        self.helper.run("open Barras 0", "trackbars Barras 3", "resize Barras 200 100", "show Barras 64 48")
        window = self.x.wait_window("Barras")
        area = self.expect_picture(window, (200, 100))
        self.assertGreater(area[1], 3 * 15, "three trackbar rows above the picture")
        self.helper.run("resize Barras 150 120")
        self.expect_picture(window, (150, 120))
        if SHOTS:
            self.x.client_image(window, os.path.join(SHOTS, "trackbars.png"))


if __name__ == "__main__":
    unittest.main()
