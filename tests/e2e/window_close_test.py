"""An image window closed through the window manager tells its mouse callback
(event 10) and opens again where it was, in the same run and in the next one
(when the program ended with it open). The stretched picture shows four
hard-edged blocks."""
import os
import queue
import sys
import threading
import time

from xsession import BUILD, XSession, wait_until

HELPER = os.path.join(BUILD, "tests", "e2e", "window_close_helper")
TITLE = "Prueba"


class Lines:
    """The helper's standard output, line by line, as it comes."""

    def __init__(self, process):
        self.queue = queue.Queue()
        threading.Thread(target=self._read, args=(process.stdout,), daemon=True).start()

    def _read(self, stream):
        for line in stream:
            self.queue.put(line.strip())

    def expect(self, want, timeout=10):
        deadline = time.monotonic() + timeout
        seen = []
        while time.monotonic() < deadline:
            try:
                line = self.queue.get(timeout=0.1)
            except queue.Empty:
                continue
            if line == want:
                return
            seen.append(line)
        raise AssertionError(f"no line {want!r}; saw {seen}")


def check_blocks(session, window, save_as):
    image = session.client_image(window, save_as)
    w, h = image.size
    want = {(0, 0): (0, 0, 255), (1, 0): (0, 255, 0), (0, 1): (255, 0, 0), (1, 1): (255, 255, 255)}
    for (bx, by), rgb in want.items():
        for fx, fy in ((0.05, 0.05), (0.45, 0.45)):
            x = int((bx * 0.5 + fx) * w)
            y = int((by * 0.5 + fy) * h)
            have = image.getpixel((x, y))
            assert have == rgb, f"pixel ({x}, {y}) of block {bx},{by}: have {have}, want {rgb}"
    # The edge between blocks is one step: no blended column.
    row = [image.getpixel((x, h // 4)) for x in range(w)]
    assert set(row) == {(0, 0, 255), (0, 255, 0)}, f"blended colours on a row: {set(row)}"


def wait_frame(session, window, want, what):
    """Waits until the window with its frame is at `want`, (x, y, width, height)."""
    wait_until(lambda: session.outer_geometry(window) == want, 10,
               lambda: f"{what} at {session.outer_geometry(window)}, want {want}")


def main():
    shots = os.environ.get("VISLIB_E2E_SHOTS", "")
    with XSession() as session:
        helper = session.start(HELPER)
        lines = Lines(helper)
        lines.expect("open")
        window = session.wait_window(TITLE)
        wait_until(lambda: session.outer_geometry(window)[2:] == (320, 320), 10,
                   lambda: f"first window's frame is {session.outer_geometry(window)}, want 320 x 320")
        session.xdotool("windowsize", "--sync", window, 400, 300)
        session.xdotool("windowmove", "--sync", window, 210, 170)
        wait_until(lambda: session.client_geometry(window)[2:] == (400, 300), 10,
                   lambda: f"window not resized: {session.client_geometry(window)}")
        session.sync(window)  # the helper has taken the new size and repainted
        before = session.outer_geometry(window)
        check_blocks(session, window, os.path.join(shots, "stretched.png") if shots else None)

        session.close_window(window)
        lines.expect("closed 10 0 0 0")
        lines.expect("open")
        reopened = session.wait_window(TITLE, other_than=(window,))
        wait_frame(session, reopened, before, "reopened")

        session.xdotool("windowmove", "--sync", reopened, 150, 120)
        session.sync(reopened)
        left_open = session.outer_geometry(reopened)
        session.type("q", window=reopened)
        lines.expect("key 113")
        helper.wait(timeout=10)
        assert helper.returncode == 0, f"helper ended with {helper.returncode}"
        session.wait_no_window(TITLE)

        helper = session.start(HELPER)
        Lines(helper).expect("open")
        wait_frame(session, session.wait_window(TITLE), left_open, "next run opened")
        helper.kill()
    print("ok")


if __name__ == "__main__":
    try:
        main()
    except (AssertionError, TimeoutError) as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        sys.exit(1)
