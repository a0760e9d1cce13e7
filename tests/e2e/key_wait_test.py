"""Keys typed into an image window on a real X server: the keys of a PC
keyboard that give no character (Delete among them, to which X11 gives the
character 127) leave the key wait running; the next letter ends it."""
import sys
import time

from window_close_test import HELPER, TITLE, Lines
from xsession import XSession

NO_CHARACTER = ["Delete", "Insert", "Home", "End", "Prior", "Next", "Left", "Up", "F1", "F5", "F12",
                "Shift_L", "Control_L", "Alt_R", "Super_L", "Menu", "Scroll_Lock", "Pause"]


def main():
    with XSession() as session:
        helper = session.start(HELPER)
        lines = Lines(helper)
        lines.expect("open")
        window = session.wait_window(TITLE)
        session.key(*NO_CHARACTER, window=window)
        time.sleep(0.3)
        assert helper.poll() is None, "a key without character ended the wait"
        session.type("q")
        lines.expect("key 113")
        helper.wait(timeout=10)
    print("ok")


if __name__ == "__main__":
    try:
        main()
    except (AssertionError, TimeoutError) as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        sys.exit(1)
