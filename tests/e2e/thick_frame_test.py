"""The forms under a window manager whose frame is thicker than usual: an
openbox theme with the frame Xfce's "Window Scaling 2x" draws (12, 12, 58, 12
pixels, the screen's resolution left as it is). The client area grows to
hold every control whole, each text as it is under openbox's usual frame;
the form grows no more than that."""
import os
import unittest

from screen_scale_test import FORMS, shots_dir
from xsession import XSession, openbox_theme, program, wait_until

THICK = openbox_theme(border=12, title_padding=11, handle=0)


def ink_box(image, top, bottom, left):
    """(left, top, right, bottom) of the dark pixels in rows top..bottom of
    the image, from column left on; None where there are none."""
    grey = image.convert("L")
    dark = [(x, y) for y in range(top, min(bottom, grey.height)) for x in range(left, grey.width)
            if grey.getpixel((x, y)) < 80]
    if not dark:
        return None
    return (min(x for x, _ in dark), min(y for _, y in dark), max(x for x, _ in dark), max(y for _, y in dark))


class ThickFrame(unittest.TestCase):
    def texts(self, theme, name):
        """{(program, text): its ink's box} of both forms, and each form's
        (outer size, client size), under a window manager with `theme`."""
        session = XSession(openbox_theme=theme)
        self.addCleanup(session.close)
        boxes, sizes = {}, {}
        for name_of_program, title, outer, texts in FORMS:
            process = session.start(program(name_of_program))
            form = session.wait_window(title)
            # Fitted once the frame is known: centred then.
            centred = lambda: abs(session.outer_geometry(form)[0] - (1280 - session.outer_geometry(form)[2]) // 2) <= 1
            wait_until(centred, 5, lambda: f"{name_of_program} not fitted: {session.outer_geometry(form)}")
            session.sync(form)
            shot = session.client_image(form, os.path.join(shots_dir(session), f"{name_of_program} {name}.png"))
            sizes[name_of_program] = (tuple(session.outer_geometry(form)[2:]), shot.size)
            for text, top, bottom, left in texts:
                boxes[name_of_program, text] = ink_box(shot, top, bottom, left)
            process.kill()
            process.communicate()
            session.wait_no_window(title)
        return boxes, sizes

    def test_every_control_of_the_forms_is_whole(self):
        usual, usual_sizes = self.texts(None, "usual frame")
        thick, thick_sizes = self.texts(THICK, "thick frame")
        for key, box in usual.items():
            with self.subTest(f"{key[1]!r} of {key[0]}"):
                self.assertIsNotNone(box, "no text under the usual frame")
                self.assertEqual(thick[key], box, "its ink under the thick frame, and under the usual one")
        for name_of_program, title, outer, texts in FORMS:
            with self.subTest(name_of_program):
                self.assertEqual(usual_sizes[name_of_program][0], outer, "outer size under the usual frame")
                (width, height), (client_width, client_height) = thick_sizes[name_of_program]
                # 434 of 458 pixels are wide enough; the height grows past the design's.
                self.assertEqual(width, outer[0], "outer width under the thick frame")
                self.assertGreater(height, outer[1], "outer height under the thick frame")
                self.assertLess(client_height, usual_sizes[name_of_program][1][1],
                                "client height under the thick frame, less than under the usual one")


if __name__ == "__main__":
    unittest.main()
