"""The programs on scaled screens, 2560 x 1600: the desktop's scale 2 handed
to X11 programs as Xft.dpi 192 (as GNOME and KDE do), Qt's own factor 1.5,
and a fractional desktop scale, Xft.dpi 120 (1.25). Forms come up at their
design size in logical pixels, every text whole; image windows draw pictures
in device pixels (autosize: one device pixel per picture pixel; stretched:
hard edges) and report the mouse in picture pixels; their places and sizes
are logical pixels, also in the window store.

Openbox draws its frame unscaled but for the title's text, which follows
Xft.dpi: a form's outer size is its design size times the scale, its client
area that less the frame the window manager reports."""
import os
import shutil
import unittest

from window_place_test import Helper
from xsession import BUILD, Lines, XSession, openbox_theme, program, wait_until

HELPER = os.path.join(BUILD, "tests", "e2e", "picture_windows_helper")
SCREENS = [("Xft.dpi 192", dict(dpi=192), 2.0), ("QT_SCALE_FACTOR 1.5", dict(scale_factor=1.5), 1.5),
           ("Xft.dpi 120", dict(dpi=120), 1.25)]

# Each text of a form: the program, its form's title and outer size, and per
# text the band of client rows it lies in and the column where its search
# starts (logical pixels, from the form tables; past a radio button's circle).
FORMS = [
    ("picview", "Ver imagen...", (458, 148), [("Abrir", 16, 41, 10), ("Nombre:", 56, 69, 8), ("-----", 72, 85, 8)]),
    ("clipview", "Ver vídeo...", (217, 204), [("ABRIR VIDEO", 16, 41, 42), ("PARAR VIDEO", 48, 73, 42),
                                               ("Entrada de cámara", 104, 121, 57),
                                               ("Entrada de vídeo", 128, 145, 57)]),
]

BLOCKS = [[(0, 0, 255), (0, 255, 0)], [(255, 0, 0), (255, 255, 255)]]  # the stretched 2 x 2 picture, RGB


def gradient(x, y):
    """The helper's 64 x 48 picture, RGB."""
    return (200, y * 5, x * 4)


def shots_dir(session):
    return os.environ.get("VISLIB_E2E_SHOTS") or session.tmp


def end(process):
    if process.poll() is None:
        process.kill()
    process.communicate()


def ink_extent(image, top, bottom, left):
    """(first, last) column of dark pixels in the rows top..bottom from column left on."""
    grey = image.convert("L")
    columns = [x for x in range(left, grey.width) if any(grey.getpixel((x, y)) < 80 for y in range(top, bottom))]
    return (columns[0], columns[-1]) if columns else None


class ScaledScreens(unittest.TestCase):
    def session(self, settings):
        session = XSession(2560, 1600, **settings)
        self.addCleanup(session.close)
        return session

    def start(self, session, path):
        """The program, ended and its pipes closed when the test ends."""
        process = session.start(path)
        self.addCleanup(end, process)
        return process

    def assert_scaled(self, have, design, scale, what):
        """A size in device pixels is the design's times the scale, give or take
        the rounding of the frame's width to whole logical pixels."""
        for h, d in zip(have, design):
            self.assertLessEqual(abs(h - d * scale), 2 * scale, f"{what}: {have}, design {design} x {scale}")

    def test_blankform_comes_up_at_its_design_size_in_logical_pixels(self):
        for name, settings, scale in SCREENS:
            with self.subTest(name):
                session = self.session(settings)
                self.start(session, program("blankform"))
                form = session.wait_window("Form1")

                def centred_at_design_size():
                    x, y, width, height = session.outer_geometry(form)
                    return (all(abs(h - d * scale) <= 2 * scale for h, d in zip((width, height), (640, 466)))
                            and abs(x - (2560 - width) // 2) <= 2 and abs(y - (1600 - height) // 2) <= 2)

                # The form is placed again once the window manager reports its frame.
                wait_until(centred_at_design_size, 10,
                           lambda: f"outer {session.outer_geometry(form)}, want 640 x 466 x {scale}, centred")
                session.client_image(form, os.path.join(shots_dir(session), f"blankform {name}.png"))

    def test_forms_scale_with_every_text_whole(self):
        """Each text as wide as at scale 1 times the scale, give or take a
        logical pixel for the font's hinting at its new size: a clipped text
        lacks a glyph, three logical pixels or more."""
        at_scale_1 = self.text_widths(dict(), 1.0, "scale 1")
        for name, settings, scale in SCREENS:
            for (name_of_program, text), width in self.text_widths(settings, scale, name).items():
                with self.subTest(f"{text!r} of {name_of_program}, {name}"):
                    want = at_scale_1[name_of_program, text] * scale
                    self.assertTrue(want - scale <= width <= want + 2 * scale,
                                    f"{width} device pixels wide, at scale 1 {at_scale_1[name_of_program, text]}")

    def text_widths(self, settings, scale, name):
        """{(program, text): width of its ink in device pixels} of both forms."""
        session = self.session(settings)
        widths = {}
        for name_of_program, title, outer, texts in FORMS:
            process = self.start(session, program(name_of_program))
            form = session.wait_window(title)
            # Both sides: the frame's width is within the tolerance, its title bar is not.
            wait_until(lambda: all(abs(have - want * scale) <= 2 * scale
                                   for have, want in zip(session.outer_geometry(form)[2:], outer)), 10,
                       lambda: f"{name_of_program}: outer {session.outer_geometry(form)}")
            self.assert_scaled(session.outer_geometry(form)[2:], outer, scale, f"{name_of_program}'s outer size")
            session.sync(form)  # the form has laid itself out and painted at that size
            shot = session.client_image(form, os.path.join(shots_dir(session), f"{name_of_program} {name}.png"))
            for text, top, bottom, left in texts:
                extent = ink_extent(shot, int(top * scale), int(bottom * scale), int(left * scale))
                self.assertIsNotNone(extent, f"no text {text!r} in {name_of_program}, {name}")
                widths[name_of_program, text] = extent[1] - extent[0] + 1
            end(process)  # the next form opens where this one was
            session.wait_no_window(title)
        return widths

    def test_image_windows_draw_in_device_pixels_and_report_picture_pixels(self):
        for name, settings, scale in SCREENS:
            with self.subTest(name):
                session = self.session(settings)
                lines = Lines(session.start(HELPER))
                self.addCleanup(lines.close)
                lines.expect("open")
                fitted, stretched = session.wait_window("fitted"), session.wait_window("stretched")
                wait_until(lambda: session.client_geometry(stretched)[2:] == (200 * scale, 100 * scale), 10,
                           lambda: f"stretched window's client area {session.client_geometry(stretched)}")
                session.sync(stretched)
                self.check_fitted(session, fitted, scale, name)
                self.check_stretched(session, stretched, name)
                self.check_mouse(session, lines, fitted, stretched)

    def check_fitted(self, session, window, scale, name):
        """One device pixel per picture pixel; the window takes whole logical
        pixels, so at 1.5 part of the last one may be the window's colour."""
        shot = session.client_image(window, os.path.join(shots_dir(session), f"fitted {name}.png"))
        for length, picture_length in zip(shot.size, (64, 48)):
            self.assertGreaterEqual(length, picture_length)
            self.assertLess(length, picture_length + scale)
        for y in range(48):
            for x in range(64):
                self.assertEqual(shot.getpixel((x, y)), gradient(x, y), f"device pixel ({x}, {y})")
        beyond = {shot.getpixel((x, y)) for x in range(64, shot.width) for y in range(shot.height)}
        beyond |= {shot.getpixel((x, y)) for x in range(shot.width) for y in range(48, shot.height)}
        self.assertLessEqual(len(beyond), 1, f"beyond the picture: {beyond}")

    def check_stretched(self, session, window, name):
        """Every device pixel one of the four blocks, the halves meeting between two pixels."""
        shot = session.client_image(window, os.path.join(shots_dir(session), f"stretched {name}.png"))
        width, height = shot.size
        for y in range(height):
            for x in range(width):
                want = BLOCKS[2 * y // height][2 * x // width]
                if shot.getpixel((x, y)) != want:
                    self.fail(f"device pixel ({x}, {y}) of {width} x {height}: {shot.getpixel((x, y))}, want {want}")

    def check_mouse(self, session, lines, fitted, stretched):
        session.activate(fitted)
        for x, y in [(21, 15), (63, 47)]:
            session.xdotool("mousemove", "--window", fitted, x, y)
            lines.expect(f"mouse fitted 0 {x} {y}")
        # Either side of where the halves meet (between two device pixels:
        # at 1.25 the 125 rows split 63 and 62).
        _, _, width, height = session.client_geometry(stretched)
        session.activate(stretched)
        for (x, y), picture in [(((width - 1) // 2, (height - 1) // 2), (0, 0)),
                                (((width + 1) // 2, (height + 1) // 2), (1, 1)),
                                ((width * 3 // 4, height // 4), (1, 0))]:
            session.xdotool("mousemove", "--window", stretched, x, y)
            lines.expect(f"mouse stretched 0 {picture[0]} {picture[1]}")

    def test_places_and_sizes_are_logical_pixels_also_in_the_store(self):
        """A window's first frame is 320 x 320 logical pixels. The frame's
        corner lands within a device pixel of the place times the scale
        (openbox's border is one device pixel, the client area sits at whole
        logical pixels), the client area is exactly the size times the scale,
        also when reopened from the store after a destruction before the frame
        was known. The store keeps the logical place: at scale 1 the window
        reopens there."""
        for name, settings, scale in SCREENS:
            with self.subTest(name):
                session = self.session(settings)
                helper = Helper(self, session)
                helper.run("open Primera 0", "show Primera 64 48")
                first = session.wait_window("Primera")
                wait_until(lambda: session.frame_extents(first), 10, "no frame around the first window")
                self.assert_scaled(session.outer_geometry(first)[2:], (320, 320), scale, "first frame")
                helper.run("open Lugar 0", "move Lugar 200 150", "show Lugar 64 48", "resize Lugar 200 100",
                           "destroy Lugar", "open Lugar 0", "show Lugar 64 48")
                window = session.wait_window("Lugar")

                def placed():
                    x, y, _, _ = session.outer_geometry(window)
                    return (abs(x - 200 * scale) <= 1 and abs(y - 150 * scale) <= 1
                            and session.client_geometry(window)[2:] == (200 * scale, 100 * scale))

                wait_until(placed, 10, lambda: f"frame {session.outer_geometry(window)}, client "
                                               f"{session.client_geometry(window)}, want corner (200, 150) and "
                                               f"client 200 x 100, times {scale}")
                at_scale_1 = self.session(dict())
                shutil.copytree(os.path.join(session.config_home, "OpenCV"),
                                os.path.join(at_scale_1.config_home, "OpenCV"))
                Helper(self, at_scale_1).run("open Lugar 0", "show Lugar 64 48")
                reopened = at_scale_1.wait_window("Lugar")
                wait_until(lambda: at_scale_1.outer_geometry(reopened)[:2] == (200, 150), 10,
                           lambda: f"at scale 1 the frame is at {at_scale_1.outer_geometry(reopened)}, want (200, 150)")

    def test_an_odd_title_bar_at_scale_2_is_counted_in_device_pixels(self):
        """A frame of 1, 1, 31 and 5 device pixels at scale 2: half a logical
        pixel at the left, a title bar of 15.5. A frame's corner lands on its
        place times 2, whether the move came before the frame was known or
        after; forms come up at their design size times 2, to the pixel."""
        session = self.session(dict(dpi=192, openbox_theme=openbox_theme(handle=2, client_padding=(0, 1))))
        helper = Helper(self, session)
        helper.run("open Antes 0", "move Antes 300 200", "show Antes 64 48")
        helper.run("open Despues 1", "show Despues 64 48")
        session.wait_window("Despues")
        helper.run("move Despues 300 450")
        for title, corner in (("Antes", (600, 400)), ("Despues", (600, 900))):
            window = session.wait_window(title)
            wait_until(lambda: tuple(session.outer_geometry(window)[:2]) == corner, 5,
                       lambda: f"{title}'s frame {session.outer_geometry(window)}, want its corner at {corner}")
        self.assertEqual(session.frame_extents(session.wait_window("Antes")), (1, 1, 31, 5), "the theme's frame")
        for name_of_program, title, outer in [("blankform", "Form1", (640, 466))] + [f[:3] for f in FORMS]:
            with self.subTest(name_of_program):
                process = self.start(session, program(name_of_program))
                form = session.wait_window(title)
                want = (outer[0] * 2, outer[1] * 2)
                wait_until(lambda: tuple(session.outer_geometry(form)[2:]) == want, 5,
                           lambda: f"outer {session.outer_geometry(form)}, want {want}")
                end(process)
                session.wait_no_window(title)


if __name__ == "__main__":
    unittest.main()
