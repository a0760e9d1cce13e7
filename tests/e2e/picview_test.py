"""picview as a user drives it: "Abrir", a path typed into the dialog, Enter;
the label under "Nombre:" shows the path and the window "Imagen" the picture,
stretched to the window. Pictures are made here with Pillow, so each colour
checked on the screen is known."""
import os
import shutil
import tempfile
import unittest

from PIL import Image, ImageFont

from xsession import XSession, program, wait_until

FONT = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"
RED, BLUE, GREEN = (255, 0, 0), (0, 0, 255), (0, 255, 0)
ABRIR = (8 + 75 // 2, 16 + 25 // 2)  # the middle of Button1 in the form's client area
LABEL2_TOP, LABEL2_HEIGHT = 72, 14


def halves(left, right, size=(40, 20), mode="RGB"):
    """A picture whose left half is one colour and right half another."""
    picture = Image.new(mode, size, left)
    picture.paste(right, (size[0] // 2, 0, size[0], size[1]))
    return picture


def near(have, want, tolerance=8):
    return all(abs(a - b) <= tolerance for a, b in zip(have, want))


class PicViewSession(unittest.TestCase):
    """picview on a display of its own, with the user's steps and what the user sees."""

    def command(self):
        """How picview is started: the built program (the installed one elsewhere)."""
        return [program("picview")]

    def launch(self, *arguments, **popen_args):
        self.x = XSession()
        self.addCleanup(self.x.close)
        self.process = self.x.start(*self.command(), *arguments, **popen_args)
        self.addCleanup(self.process.stderr.close)
        self.addCleanup(self.process.stdout.close)
        self.form = self.x.wait_window("Ver imagen...")
        # The form takes its outer size once the window manager reports the frame.
        wait_until(lambda: self.x.outer_geometry(self.form)[2:] == (458, 148), 5,
                   lambda: f"form outer geometry {self.x.outer_geometry(self.form)}")

    def file(self, name, picture=None, data=None):
        path = os.path.join(self.x.tmp, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if picture is not None:
            picture.save(path, format=os.path.splitext(name)[1][1:].upper().replace("JPG", "JPEG"))
        else:
            with open(path, "wb") as out:
                out.write(data)
        return path

    def open_dialog(self):
        self.x.click(self.form, *ABRIR)
        return self.x.wait_window("Open")

    def open(self, path):
        self.open_dialog()
        self.x.choose_file("Open", path)

    def image_window(self):
        return self.x.wait_window("Imagen")

    def picture(self):
        """Colours at a quarter and three quarters of the width of "Imagen", half-way down."""
        image = self.x.client_image(self.image_window())
        w, h = image.size
        return image.getpixel((w // 4, h // 2)), image.getpixel((3 * w // 4, h // 2))

    def shows(self, left, right):
        return all(map(near, self.picture(), (left, right)))

    def wait_picture(self, left, right):
        wait_until(lambda: self.shows(left, right), 5, lambda: f"Imagen shows {self.picture()}, want {left}, {right}")

    def label2(self):
        """Label2's row of the form's client area."""
        image = self.x.client_image(self.form)
        return image.crop((0, LABEL2_TOP, image.size[0], LABEL2_TOP + LABEL2_HEIGHT))

    def label2_text_width(self):
        row = self.label2().convert("L")
        dark = [x for x in range(row.size[0]) for y in range(row.size[1]) if row.getpixel((x, y)) < 128]
        return max(dark) - 8 + 1 if dark else 0

    def assert_label2_shows(self, text):
        want = ImageFont.truetype(FONT, 11).getlength(text)
        wait_until(lambda: abs(self.label2_text_width() - want) <= max(4, want * 0.06), 10,
                   lambda: f"Label2's text is {self.label2_text_width()} px wide, {text!r} is {want:.0f}")


class PicView(PicViewSession):
    def setUp(self):
        self.launch()

    def test_shows_the_chosen_path_and_the_picture_stretched(self):
        path = self.file("halves.png", halves(RED, BLUE))
        self.open(path)
        self.assert_label2_shows(path)
        self.wait_picture(RED, BLUE)
        _, _, width, height = self.x.client_geometry(self.image_window())
        image = self.x.client_image(self.image_window(), save_as=os.path.join(self.x.tmp, "shown.png"))
        # Stretched, not kept at 40 x 20: the colours fill the whole client area.
        self.assertGreater(height, 40)
        self.assertTrue(near(image.getpixel((2, height - 3)), RED))
        self.assertTrue(near(image.getpixel((width - 3, 2)), BLUE))
        # Choosing the same file again shows the same picture in the same window.
        window = self.image_window()
        self.open(path)
        self.wait_picture(RED, BLUE)
        self.assertEqual(self.x.find_windows("Imagen"), [window])

    def test_grey_and_four_channel_pictures_show_in_colour(self):
        for name, picture, left, right in [
            ("grey.png", halves(60, 200, mode="L"), (60,) * 3, (200,) * 3),
            ("rgba.png", halves(GREEN + (255,), RED + (40,), mode="RGBA"), GREEN, RED),
        ]:
            with self.subTest(name):
                self.open(self.file(name, picture))
                self.wait_picture(left, right)

    def test_gif_opens_by_its_name_and_not_under_another(self):
        gif = self.file("halves.gif", halves(BLUE, GREEN).convert("P"))
        self.open(gif)
        self.wait_picture(BLUE, GREEN)
        self.open(self.file("recoloured.png", halves(RED, RED)))
        self.wait_picture(RED, RED)
        with open(gif, "rb") as source:
            misnamed = self.file("gif-inside.png", data=source.read())
        self.open(misnamed)
        self.assert_label2_shows(misnamed)
        self.wait_picture(RED, RED)

    def test_a_file_that_is_no_image_leaves_the_window_as_it_was(self):
        self.open(self.file("halves.png", halves(RED, BLUE)))
        self.wait_picture(RED, BLUE)
        text = self.file("notes.png", data=b"not a picture at all\n" * 20)
        self.open(text)
        # Label2 is set before the file is read, so once it shows the new
        # path and the program has dispatched what followed, the attempt to
        # show the file is over.
        self.assert_label2_shows(text)
        self.x.sync(self.form)
        self.assertTrue(self.shows(RED, BLUE), f"Imagen shows {self.picture()}")
        self.assertEqual(len(self.x.find_windows("Imagen")), 1)

    def test_cancelling_the_dialog_changes_nothing(self):
        before = self.label2()
        dialog = self.open_dialog()
        self.x.key("Escape", window=dialog)
        self.x.wait_no_window("Open")
        # The handler has returned and the form repainted where the dialog was.
        self.x.sync(self.form)
        self.assertEqual(self.x.find_windows("Imagen"), [])
        self.assertEqual(list(self.label2().getdata()), list(before.getdata()))
        self.assertIsNone(self.process.poll())

    def test_a_closed_image_window_comes_back_where_it_was(self):
        path = self.file("halves.png", halves(RED, BLUE))
        self.open(path)
        self.wait_picture(RED, BLUE)
        window = self.image_window()
        self.x.xdotool("windowsize", "--sync", window, 300, 200)
        self.x.xdotool("windowmove", "--sync", window, 600, 120)
        wait_until(lambda: self.x.client_geometry(window)[2:] == (300, 200), 10,
                   lambda: f"Imagen is {self.x.client_geometry(window)}, want 300 x 200")
        # The size may come before the move: the place is read once the window
        # manager has handled both requests.
        self.x.sync_wm()
        self.x.sync(window)
        placed = self.x.outer_geometry(window)
        self.x.close_window(window)
        self.x.wait_no_window("Imagen")
        # A file that cannot be read: the new window is empty, in the same place.
        self.open(self.file("broken.png", data=b"\x89PNG\r\n\x1a\n" + b"\0" * 40))
        window = self.x.wait_window("Imagen", other_than=(window,))
        wait_until(lambda: self.x.outer_geometry(window) == placed, 10,
                   lambda: f"back at {self.x.outer_geometry(window)}, was {placed}")
        self.assertFalse(any(near(colour, RED) or near(colour, BLUE) for colour in self.picture()))
        self.open(path)
        self.wait_picture(RED, BLUE)
        self.assertEqual(self.x.outer_geometry(self.image_window()), placed)

    def test_a_long_path_widens_the_label_but_not_the_form(self):
        path = self.file(os.path.join("carpeta-con-un-nombre-bastante-largo" * 2, "y-otra-mas-todavia" * 2,
                                      "halves.png"), halves(RED, BLUE))
        self.open(path)
        self.wait_picture(RED, BLUE)
        self.assertGreater(ImageFont.truetype(FONT, 11).getlength(path), 458)
        row = self.label2().convert("L")
        # The text runs on to the form's right edge, cut off there.
        self.assertLess(min(row.crop((row.size[0] - 20, 0, row.size[0], row.size[1])).getdata()), 128)
        self.assertEqual(self.x.outer_geometry(self.form)[2:], (458, 148))

    def test_closing_the_form_ends_the_program_with_status_0_while_imagen_is_open(self):
        self.open(self.file("halves.png", halves(RED, BLUE)))
        self.wait_picture(RED, BLUE)
        self.x.close_window(self.form)
        _, errors = self.process.communicate(timeout=10)
        self.assertEqual(self.process.returncode, 0, errors)
        self.assertEqual(self.x.find_windows("Imagen"), [])


class OpenWith(PicViewSession):
    """A file named on the command line, as a desktop's "Open with" names it."""

    def test_shows_the_file_at_once_as_if_chosen_with_its_full_path(self):
        folder = tempfile.mkdtemp(prefix="picview-open-with-")
        self.addCleanup(shutil.rmtree, folder)
        halves(RED, BLUE).save(os.path.join(folder, "halves.png"))
        self.launch(os.path.join(".", "halves.png"), cwd=folder)
        self.assert_label2_shows(os.path.join(folder, "halves.png"))
        self.wait_picture(RED, BLUE)
        self.assertEqual(self.x.find_windows("Open"), [])
        # "Abrir" goes on as usual: the next choice replaces the picture in the same window.
        window = self.image_window()
        self.open(self.file("greens.png", halves(GREEN, GREEN)))
        self.wait_picture(GREEN, GREEN)
        self.assertEqual(self.x.find_windows("Imagen"), [window])

    def test_a_file_that_cannot_be_read_shows_its_name_and_an_empty_window(self):
        self.launch("/nonexistent/picture.png")
        self.assert_label2_shows("/nonexistent/picture.png")
        # The window is made after the label is set: awaited, then counted.
        self.image_window()
        self.assertEqual(len(self.x.find_windows("Imagen")), 1)
        self.assertFalse(any(near(colour, RED) or near(colour, BLUE) for colour in self.picture()))
        self.assertIsNone(self.process.poll())


if __name__ == "__main__":
    unittest.main()
