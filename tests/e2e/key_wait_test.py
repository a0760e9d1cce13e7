"""Keys typed into an image window on a real X server: the keys of a PC
keyboard that give no character (Delete among them, to which X11 gives the
character 127) leave the key wait running; the next letter ends it."""
import unittest

from window_close_test import HELPER, TITLE
from xsession import Lines, XSession

NO_CHARACTER = ["Delete", "Insert", "Home", "End", "Prior", "Next", "Left", "Up", "F1", "F5", "F12",
                "Shift_L", "Control_L", "Alt_R", "Super_L", "Menu", "Scroll_Lock", "Pause"]


class KeyWait(unittest.TestCase):
    def setUp(self):
        self.x = XSession()
        self.addCleanup(self.x.close)

    def test_keys_without_a_character_leave_the_wait_running_a_letter_ends_it(self):
        helper = self.x.start(HELPER)
        lines = Lines(helper)
        self.addCleanup(lines.close)
        lines.expect("open")
        window = self.x.wait_window(TITLE)
        self.x.key(*NO_CHARACTER, window=window)
        # The helper has dispatched every key and still answers: its wait
        # goes on (a key that ended it would end the helper).
        self.x.sync(window)
        self.assertIsNone(helper.poll(), "a key without character ended the wait")
        self.x.type("q", window=window)
        lines.expect("key 113")  # the first line since: no other key ended the wait
        self.assertEqual(helper.wait(timeout=10), 0)


if __name__ == "__main__":
    unittest.main()
