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


def client(session, window):
    """The client area on the screen, (x, y, width, height), from xwininfo's
    absolute position (xdotool's geometry counts the frame's offset twice
    under a reparenting window manager)."""
    out = session.run("xwininfo", "-id", str(window))
    values = {}
    for line in out.splitlines():
        key, _, value = line.strip().partition(":")
        values[key] = value.strip()
    return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
            int(values["Width"]), int(values["Height"]))


def frame(session, window):
    """The outer frame: (left, top, width, height)."""
    x, y, w, h = client(session, window)
    left, right, top, bottom = session.frame_extents(window)
    return x - left, y - top, w + left + right, h + top + bottom


def settled_frame(session, window):
    last = None
    for _ in range(40):
        now = frame(session, window)
        if now == last:
            return now
        last = now
        time.sleep(0.1)
    return last


def check_blocks(session, window, save_as):
    x, y, w, h = client(session, window)
    image = session.screenshot().crop((x, y, x + w, y + h))
    if save_as:
        image.save(save_as)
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


def main():
    shots = os.environ.get("VISLIB_E2E_SHOTS", "")
    with XSession() as session:
        helper = session.start(HELPER)
        lines = Lines(helper)
        lines.expect("open")
        window = session.wait_window(TITLE)
        first = settled_frame(session, window)
        assert first[2:] == (320, 320), f"first window's frame is {first}, want 320 x 320"
        session.xdotool("windowsize", "--sync", window, 400, 300)
        session.xdotool("windowmove", "--sync", window, 210, 170)
        before = settled_frame(session, window)
        assert before[2:] != (320, 320), f"window not resized: {before}"
        time.sleep(0.3)  # the helper repaints at its next key wait
        check_blocks(session, window, os.path.join(shots, "stretched.png") if shots else None)

        session.close_window(window)
        lines.expect("closed 10 0 0 0")
        lines.expect("open")
        assert wait_until(lambda: [w for w in session.find_windows(TITLE) if w != window]), \
            "window not opened again"
        reopened = session.wait_window(TITLE)
        again = settled_frame(session, reopened)
        assert again == before, f"reopened at {again}, was {before}"

        session.xdotool("windowmove", "--sync", reopened, 150, 120)
        left_open = settled_frame(session, reopened)
        session.type("q", window=reopened)
        lines.expect("key 113")
        helper.wait(timeout=10)
        assert helper.returncode == 0, f"helper ended with {helper.returncode}"
        session.wait_no_window(TITLE)

        helper = session.start(HELPER)
        Lines(helper).expect("open")
        next_run = settled_frame(session, session.wait_window(TITLE))
        assert next_run == left_open, f"next run opened at {next_run}, was left at {left_open}"
        helper.kill()
    print("ok")


if __name__ == "__main__":
    try:
        main()
    except (AssertionError, TimeoutError) as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        sys.exit(1)
