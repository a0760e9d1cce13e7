"""cvMoveWindow and cvResizeWindow on a real X server with openbox, as
programs call them: the frame's top-left corner goes where asked, also when
the move comes between cvNamedWindow and the first cvShowImage with no event
in between, and the window store keeps that place; the picture area takes
the size asked for, with the trackbar rows on top of it. Frames and client
areas are read from the X server, the picture area off the screen."""
import os
import subprocess
import sys

from window_close_test import Lines
from xsession import BUILD, XSession, wait_until

HELPER = os.path.join(BUILD, "tests", "e2e", "window_place_helper")
GREEN = (0, 255, 0)


class Helper:
    """The helper program: one line of commands at a time, run without an
    event between them."""

    def __init__(self, session):
        self.session = session
        self.process = session.start(HELPER, stdin=subprocess.PIPE)
        self.lines = Lines(self.process)
        self.lines.expect("ready")

    def run(self, *commands):
        line = ";".join(commands)
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        self.lines.expect("done " + line)

    def quit(self):
        self.process.stdin.write("quit\n")
        self.process.stdin.flush()
        self.process.wait(timeout=10)


def expect_frame_at(session, title, place, size=(320, 320)):
    """The window's frame settles at place with the given outer size."""
    window = session.wait_window(title)
    want = (*place, *size)
    wait_until(lambda: session.outer_geometry(window) == want, 5,
               lambda: f"{title}: frame (left, top, width, height) have {session.outer_geometry(window)}, "
                       f"want {want}")
    return window


def picture_area(session, window):
    """(left, top, width, height) of the green picture inside the client area."""
    image = session.client_image(window)
    green = [(x, y) for y in range(image.height) for x in range(image.width)
             if image.getpixel((x, y)) == GREEN]
    if not green:
        return None
    xs, ys = [x for x, _ in green], [y for _, y in green]
    return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


def expect_picture(session, window, size):
    """The picture area is size, at the bottom of the client area, as wide as
    it, under the trackbar rows."""
    def sized():
        area = picture_area(session, window)
        return area if area and area[2:] == size else None

    area = wait_until(sized, 5, lambda: f"picture area (left, top, width, height) have "
                                        f"{picture_area(session, window)}, want size {size}")
    _, _, client_width, client_height = session.client_geometry(window)
    want_at = (0, client_height - size[1])
    assert area[:2] == want_at, f"picture at {area[:2]}, want {want_at} (client {client_width} x {client_height})"
    assert client_width == size[0], f"client width {client_width}, want {size[0]}"
    return area


def main():
    with XSession() as session:
        helper = Helper(session)

        # Between cvNamedWindow and the first cvShowImage, then after it.
        helper.run("open Antes 0", "move Antes 200 150")
        expect_frame_at(session, "Antes", (200, 150))
        helper.run("show Antes 64 48")
        expect_frame_at(session, "Antes", (200, 150))
        helper.run("move Antes 300 250")
        expect_frame_at(session, "Antes", (300, 250))

        # A program's usual run of calls; a size asked for before the frame
        # is there is kept as the window is placed.
        helper.run("open Entrada 0", "move Entrada 520 140", "show Entrada 64 48")
        expect_frame_at(session, "Entrada", (520, 140))
        helper.run("open Reparto 0", "move Reparto 700 420", "show Reparto 64 48", "resize Reparto 200 100")
        window = session.wait_window("Reparto")
        placed = lambda: (session.outer_geometry(window)[:2], session.client_geometry(window)[2:])
        wait_until(lambda: placed() == ((700, 420), (200, 100)), 5,
                   lambda: f"Reparto: frame corner and client size have {placed()}, want (700, 420), (200, 100)")

        # The store keeps the place asked for, also of a window destroyed
        # before its frame was ever known.
        helper.run("destroy Antes")
        session.wait_no_window("Antes")
        helper.run("open Antes 0")
        expect_frame_at(session, "Antes", (300, 250))
        helper.run("open Pronto 0", "move Pronto 260 180", "destroy Pronto")
        helper.run("open Pronto 0")
        expect_frame_at(session, "Pronto", (260, 180))

        # Three trackbar rows come on top of the picture's size.
        helper.run("open Barras 0", "trackbars Barras 3", "resize Barras 200 100", "show Barras 64 48")
        window = session.wait_window("Barras")
        shots = os.environ.get("VISLIB_E2E_SHOTS", "")
        area = expect_picture(session, window, (200, 100))
        assert area[1] > 3 * 15, f"trackbar rows of {area[1]} pixels for three trackbars"
        helper.run("resize Barras 150 120")
        expect_picture(session, window, (150, 120))
        if shots:
            session.client_image(window, os.path.join(shots, "trackbars.png"))
        helper.quit()
    print("ok")


if __name__ == "__main__":
    try:
        main()
    except (AssertionError, TimeoutError) as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        sys.exit(1)
