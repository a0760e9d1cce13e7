"""clipview as a user drives it: "Entrada de vídeo", "ABRIR VIDEO", a path
typed into the dialog, Enter; the window "Entrada" plays the file.

The videos are made here, so every frame is known:
- colours.avi: 160 x 120, a red, then a green, then a blue part, each with a
  white lower half, so order and orientation both show;
- bar.avi: 80 x 60, long; a white bar runs down the upper part over and over
  (it changes every frame, so a still picture means playback has stopped)
  and a green progress bar along the bottom grows from left to right with
  the frame number (so it tells where in the file playback is).
The loop plays as fast as frames decode, about a millisecond or a few each,
so the files hold thousands of frames to give the test time to act."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from PIL import ImageFont

from xsession import XSession, program, wait_until

RED, GREEN, BLUE, WHITE, BLACK = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255), (0, 0, 0)
CAMERA_MESSAGE = "No se puede encontrar ninguna cámara."
FILE_MESSAGE = "El archivo no se encuentra o no es un AVI válido."
MESSAGE_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"  # Qt's default sans here

# Middles of the form's controls in its client area.
ABRIR_VIDEO = (40 + 113 // 2, 16 + 25 // 2)
PARAR_VIDEO = (40 + 113 // 2, 48 + 25 // 2)
CAMERA_INPUT = (40 + 8, 104 + 17 // 2)
VIDEO_INPUT = (40 + 8, 128 + 17 // 2)

COLOUR_FRAMES = 900  # frames of each colour of colours.avi
BAR_FRAMES, BAR_SIZE, BAR_TOP_ROWS = 15000, (80, 60), 50  # the progress bar lies below row 50
PRELOAD = os.environ.get("V4L2_DEVICE_PRELOAD", "")
SHOTS = os.environ.get("CLIPVIEW_SHOTS")  # a folder to keep the screenshots in, if set
QUIET_SECONDS = 1.5  # a picture unchanged this long, the program answering: playback has ended


def make_colours(path):
    parts = "".join(f"color={c}:s=160x120:r=30:d={COLOUR_FRAMES // 30}[{c[0]}];" for c in ("red", "lime", "blue"))
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-filter_complex",
                    parts + "[r][l][b]concat=n=3:v=1:a=0,drawbox=x=0:y=60:w=160:h=60:color=white:t=fill",
                    "-c:v", "mjpeg", "-q:v", "3", path], check=True)


def make_bar(path):
    width, height = BAR_SIZE
    encoder = subprocess.Popen(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24",
                                "-s", f"{width}x{height}", "-r", "30", "-i", "-", "-c:v", "mjpeg", "-q:v", "3", path],
                               stdin=subprocess.PIPE)
    black, white = bytes(3 * width), b"\xff" * (3 * width)
    bar_rows = 4
    for n in range(BAR_FRAMES):
        y = (n % 100) * (BAR_TOP_ROWS - bar_rows) // 100
        top = black * y + white * bar_rows + black * (BAR_TOP_ROWS - bar_rows - y)
        done = n * width // BAR_FRAMES
        encoder.stdin.write(top + (b"\x00\xff\x00" * done + bytes(3 * (width - done))) * (height - BAR_TOP_ROWS))
    encoder.stdin.close()
    if encoder.wait() != 0:
        raise RuntimeError("ffmpeg could not make " + path)


def near(have, want, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(have, want))


def kind_of(frame):
    """What the picture in "Entrada" shows: "bar", a colour of colours.avi, or None."""
    w, h = frame.size
    top, bottom = frame.getpixel((w // 2, h // 4)), frame.getpixel((w // 2, 3 * h // 4))
    for colour in (RED, GREEN, BLUE):
        if near(top, colour) and near(bottom, WHITE):
            return colour
    column = [frame.getpixel((w // 4, y)) for y in range(0, h * BAR_TOP_ROWS // BAR_SIZE[1], 2)]
    if sum(near(p, BLACK) for p in column) > len(column) // 2:
        return "bar"
    return None


def progress_of(frame):
    """How far into bar.avi a frame is, 0 to 1, by its green progress bar."""
    w, h = frame.size
    y = h * (BAR_TOP_ROWS + BAR_SIZE[1]) // (2 * BAR_SIZE[1])
    return sum(near(frame.getpixel((x, y)), GREEN, 80) for x in range(w)) / w


def setUpModule():
    videos = tempfile.mkdtemp(prefix="clipview-videos-")
    ClipViewSession.videos = videos
    ClipViewSession.colours = os.path.join(videos, "colours.avi")
    ClipViewSession.bar = os.path.join(videos, "bar.avi")
    ClipViewSession.text = os.path.join(videos, "notes.avi")
    make_colours(ClipViewSession.colours)
    make_bar(ClipViewSession.bar)
    with open(ClipViewSession.text, "w") as out:
        out.write("no es un vídeo\n" * 50)


def tearDownModule():
    shutil.rmtree(ClipViewSession.videos, ignore_errors=True)


class ClipViewSession(unittest.TestCase):
    """clipview on a display of its own, with the user's steps and what the user sees."""

    def launch(self, *arguments):
        self.x = XSession()
        self.addCleanup(self.x.close)
        # The emulated webcam with no node present: no camera, whatever the machine has.
        self.process = self.x.start(program("clipview"), *arguments,
                                    env={"LD_PRELOAD": PRELOAD, "V4L2_EMU_NODES": ""})
        self.addCleanup(self.process.stderr.close)
        self.addCleanup(self.process.stdout.close)
        self.form = self.x.wait_window("Ver vídeo...")
        wait_until(lambda: self.x.outer_geometry(self.form)[2:] == (217, 204), 5,
                   lambda: f"form outer geometry {self.x.outer_geometry(self.form)}")

    # -- the user's steps -----------------------------------------------------

    def open_dialog(self):
        self.x.click(self.form, *ABRIR_VIDEO)
        return self.x.wait_window("Open")

    def choose(self, path):
        """"ABRIR VIDEO", the path typed into the dialog, Enter."""
        self.open_dialog()
        self.x.choose_file("Open", path)

    def play(self, path):
        self.x.click(self.form, *VIDEO_INPUT)
        self.choose(path)

    def entrada(self):
        return self.x.wait_window("Entrada")

    def frame(self, name=None):
        return self.x.client_image(self.entrada(), save_as=SHOTS and name and os.path.join(SHOTS, name))

    # -- what the user sees ---------------------------------------------------

    def assert_playing(self):
        """Frames are still coming once clipview has dispatched what was sent
        to it (a key or click that should have stopped playback would have)."""
        self.x.wait_picture_changes(self.entrada(), what="the picture in Entrada")

    def assert_still(self):
        """Playback has ended. During playback every frame is a new picture
        (bar.avi changes every frame, and the loop shows frames as fast as
        they decode, hundreds a second), so a picture unchanged over
        QUIET_SECONDS while clipview answers means the loop stopped."""
        self.x.wait_picture_still(self.entrada(), QUIET_SECONDS, what="the picture in Entrada")

    def start_bar(self):
        self.play(self.bar)
        self.entrada()
        wait_until(lambda: kind_of(self.frame()) == "bar", 15, "bar.avi does not show")
        self.assert_playing()

    def colours_seen(self, until):
        """The colours of colours.avi in the order they show, polled until until(kind, seen)."""
        seen = []
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            frame = self.frame()
            kind = kind_of(frame)
            if kind in (RED, GREEN, BLUE) and (not seen or seen[-1] != kind):
                seen.append(kind)
                if SHOTS:
                    frame.save(os.path.join(SHOTS, f"{self.id()}-{len(seen)}.png"))
            if until(kind, seen):
                break
        return seen

    def message_box(self):
        """The one new window that is neither the form nor "Entrada", once it
        is framed and painted."""
        def others():
            found = self.x.windows_of(self.process.pid) - {self.form, *self.x.find_windows("Entrada")}
            return found.pop() if len(found) == 1 and self.x.shown(next(iter(found))) else None

        box = wait_until(others, 10, lambda: f"no message box; windows {self.x.windows_of(self.process.pid)}")
        self.x.sync(box)
        return box

    def assert_message(self, text):
        box = self.message_box()
        # The text line is the upper half of the box, above the OK button; a
        # plain box has no icon beside it.
        want = ImageFont.truetype(MESSAGE_FONT, 12).getlength(text)

        def text_width():
            image = self.x.client_image(box).convert("L")
            line = image.crop((0, 0, image.size[0], image.size[1] // 2))
            dark = [x for x in range(line.size[0]) for y in range(line.size[1]) if line.getpixel((x, y)) < 128]
            return max(dark) - min(dark) + 1 if dark else 0

        wait_until(lambda: abs(text_width() - want) <= max(4, want * 0.04), 5,
                   lambda: f"the message is {text_width()} px wide, {text!r} is {want:.0f}")
        self.x.key("Return", window=box)
        wait_until(lambda: box not in self.x.windows_of(self.process.pid), 10, "the message box stays")
        self.assertIsNone(self.process.poll())


class ClipView(ClipViewSession):
    def setUp(self):
        self.launch()

    def test_plays_the_frames_upright_and_in_order_and_keeps_the_last(self):
        self.play(self.colours)
        self.entrada()
        seen = self.colours_seen(lambda kind, seen: kind == BLUE)
        self.assertEqual(seen, [RED, GREEN, BLUE][-len(seen):])
        self.assertGreaterEqual(len(seen), 2, "fewer than two parts of the file were seen")
        self.assert_still()
        self.assertEqual(kind_of(self.frame("last.png")), BLUE)
        self.assertEqual(len(self.x.find_windows("Entrada")), 1)

    def test_a_character_typed_into_entrada_ends_playback_other_keys_do_not(self):
        self.start_bar()
        for key in ("Right", "F5", "shift"):
            with self.subTest(key=key):
                self.x.key(key, window=self.entrada())
                self.assert_playing()
        self.x.type("a", window=self.form)
        self.assert_playing()
        self.x.type("x", window=self.entrada())
        self.assert_still()
        self.assertLess(progress_of(self.frame("stopped_by_key.png")), 0.9)
        self.assertIsNone(self.process.poll())

    def test_parar_video_ends_playback_and_while_idle_changes_nothing(self):
        self.start_bar()
        self.x.click(self.form, *PARAR_VIDEO)
        self.assert_still()
        stopped = self.frame().tobytes()
        self.x.click(self.form, *PARAR_VIDEO)
        self.x.sync(self.form)
        self.assertEqual(self.frame().tobytes(), stopped)
        # The next start plays from the beginning.
        self.choose(self.bar)
        self.assert_playing()
        self.assertLess(progress_of(self.frame()), 0.5)

    def test_a_closed_entrada_comes_back_in_place_and_playback_goes_on(self):
        self.start_bar()
        window = self.entrada()
        self.x.xdotool("windowsize", "--sync", window, 300, 200)
        self.x.xdotool("windowmove", "--sync", window, 640, 100)
        wait_until(lambda: self.x.client_geometry(window)[2:] == (300, 200), 10,
                   lambda: f"Entrada is {self.x.client_geometry(window)}, want 300 x 200")
        # The size may come before the move: the place is read once the window
        # manager has handled both requests.
        self.x.sync_wm()
        self.x.sync(window)
        placed = self.x.outer_geometry(window)
        before = progress_of(self.frame())
        self.x.close_window(window)
        back = self.x.wait_window("Entrada", other_than=(window,))
        wait_until(lambda: self.x.outer_geometry(back) == placed, 10,
                   lambda: f"back at {self.x.outer_geometry(back)}, was {placed}")
        self.assert_playing()
        self.assertGreaterEqual(progress_of(self.frame("back.png")), before)

    def test_closing_the_form_during_playback_ends_the_program_with_status_0(self):
        self.start_bar()
        self.x.close_window(self.form)
        _, errors = self.process.communicate(timeout=10)
        self.assertEqual(self.process.returncode, 0, errors)

    def test_a_source_that_does_not_open_shows_its_message(self):
        # The camera input is the one checked at start; no camera is present.
        self.x.click(self.form, *ABRIR_VIDEO)
        self.assert_message(CAMERA_MESSAGE)
        self.x.click(self.form, *VIDEO_INPUT)
        self.x.key("Escape", window=self.open_dialog())
        self.assert_message(FILE_MESSAGE)
        self.choose(self.text)
        self.assert_message(FILE_MESSAGE)
        self.x.click(self.form, *CAMERA_INPUT)
        self.x.key("Return", window=self.form)  # Enter presses "ABRIR VIDEO"
        self.assert_message(CAMERA_MESSAGE)
        self.assertEqual(self.x.find_windows("Entrada"), [])

    def test_abrir_video_during_playback_plays_the_second_file_then_the_first_goes_on(self):
        self.start_bar()
        before = progress_of(self.frame())
        self.choose(self.colours)
        seen = self.colours_seen(lambda kind, seen: kind == "bar" and seen)
        self.assertEqual(seen, [RED, GREEN, BLUE][-len(seen):])
        self.assertGreaterEqual(len(seen), 2, "fewer than two parts of the file were seen")
        self.assertEqual(kind_of(self.frame("first_goes_on.png")), "bar")
        self.assertGreaterEqual(progress_of(self.frame()), before)
        self.assert_playing()


class OpenWith(ClipViewSession):
    """A file named on the command line, as a desktop's "Open with" names it."""

    def test_plays_at_once_as_if_entrada_de_video_and_the_file_were_chosen(self):
        self.launch(self.bar)
        self.assertTrue(wait_until(lambda: kind_of(self.frame()) == "bar", timeout=15), "bar.avi does not show")
        self.assert_playing()
        self.assertEqual(self.x.find_windows("Open"), [])
        # "Entrada de vídeo" is the checked source: the next "ABRIR VIDEO" asks for a file.
        self.x.click(self.form, *PARAR_VIDEO)
        self.assert_still()
        self.choose(self.colours)
        seen = self.colours_seen(lambda kind, seen: kind == BLUE)
        self.assertEqual(seen, [RED, GREEN, BLUE][-len(seen):])
        self.assertGreaterEqual(len(seen), 2, "fewer than two parts of the file were seen")

    def test_a_file_that_does_not_open_shows_the_file_message(self):
        self.launch(os.path.join(self.videos, "missing.avi"))
        self.assert_message(FILE_MESSAGE)
        self.assertEqual(self.x.find_windows("Entrada"), [])


if __name__ == "__main__":
    unittest.main()
