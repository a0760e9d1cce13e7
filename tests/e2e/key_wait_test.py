"""Keys typed into an image window on a real X server: the keys of a PC
keyboard that give no character (Delete among them, to which X11 gives the
character 127) leave the key wait running, the keypad's too while Num Lock is
off; with Num Lock on, a keypad digit ends it."""
import unittest

from window_close_test import TITLE, start_helper
from xsession import XSession

NO_CHARACTER = ["Delete", "Insert", "Home", "End", "Prior", "Next", "Left", "Up", "F1", "F5", "F12",
                "Shift_L", "Control_L", "Alt_R", "Super_L", "Menu", "Scroll_Lock", "Pause"]
# The keypad's keys as the server has them with Num Lock off (its start state).
KEYPAD_WITHOUT_NUM_LOCK = ["KP_Home", "KP_Up", "KP_Prior", "KP_Left", "KP_Begin", "KP_End", "KP_Next",
                           "KP_Insert", "KP_Delete"]


class KeyWait(unittest.TestCase):
    def setUp(self):
        self.x = XSession()
        self.addCleanup(self.x.close)

    def start_helper(self):
        helper, lines = start_helper(self)
        return helper, lines, self.x.wait_window(TITLE)

    def expect_wait_running(self, helper, window, keys):
        self.x.key(*keys, window=window)
        # The helper has dispatched every key and still answers: its wait
        # goes on (a key that ended it would end the helper).
        self.x.sync(window)
        self.assertIsNone(helper.poll(), "a key without character ended the wait")

    def test_keys_without_a_character_leave_the_wait_running_a_letter_ends_it(self):
        helper, lines, window = self.start_helper()
        self.expect_wait_running(helper, window, NO_CHARACTER)
        self.x.type("q", window=window)
        lines.expect("key 113")  # the first line since: no other key ended the wait
        self.assertEqual(helper.wait(timeout=10), 0)

    def test_keypad_gives_no_character_without_num_lock_and_digits_with_it(self):
        helper, lines, window = self.start_helper()
        self.expect_wait_running(helper, window, [*KEYPAD_WITHOUT_NUM_LOCK, "Num_Lock"])
        self.x.key("KP_Home", window=window)  # keypad 7, now with Num Lock on
        lines.expect("key 55")
        self.assertEqual(helper.wait(timeout=10), 0)


if __name__ == "__main__":
    unittest.main()
