"""blankform as a user sees it: an empty form "Form1" of outer size 640 x 466,
centred, that ends the program with status 0 when closed."""
import unittest

from xsession import XSession, program, wait_until


class BlankForm(unittest.TestCase):
    def setUp(self):
        self.x = XSession()
        self.addCleanup(self.x.close)
        self.process = self.x.start(program("blankform"))

    def test_shows_form1_at_its_outer_size_centred_and_closes_with_status_0(self):
        window = self.x.wait_window("Form1")

        def centred_at_outer_size():
            x, y, width, height = self.x.outer_geometry(window)
            return ((width, height) == (640, 466) and abs(x - (1280 - 640) // 2) <= 1
                    and abs(y - (1024 - 466) // 2) <= 1)

        # The form is placed again once the window manager reports its frame.
        wait_until(centred_at_outer_size, 5,
                   lambda: f"outer geometry {self.x.outer_geometry(window)}, frame {self.x.frame_extents(window)}")
        left, right, top, bottom = self.x.frame_extents(window)
        self.assertGreater(top, 0, "the window manager reports no frame")
        _, _, width, height = self.x.client_geometry(window)
        self.assertEqual((width, height), (640 - left - right, 466 - top - bottom))
        # Empty: the client area is one colour, the button face.
        picture = self.x.client_image(window)
        self.assertEqual(len(picture.getcolors(maxcolors=4) or [None] * 5), 1)

        self.x.close_window(window)
        _, errors = self.process.communicate(timeout=10)
        self.assertEqual(self.process.returncode, 0, errors)


if __name__ == "__main__":
    unittest.main()
