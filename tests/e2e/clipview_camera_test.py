"""clipview's default source, the camera, over the emulated webcam
(tests/v4l2_device, preloaded into clipview only): "ABRIR VIDEO" with
"Entrada de cámara" checked plays the camera upright in "Entrada";
"PARAR VIDEO", closing the form and unplugging the camera end playback.

The camera's picture: red upper left, green upper right, blue lower left,
and in the lower right the frame number's 16 bits (2 rows of 8 cells, most
significant first, white for 1) above a grey patch."""
import os
import shutil
import tempfile
import unittest

from xsession import XSession, program, wait_until

RED, GREEN, BLUE, WHITE, BLACK = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255), (0, 0, 0)
ABRIR_VIDEO = (40 + 113 // 2, 16 + 25 // 2)
PARAR_VIDEO = (40 + 113 // 2, 48 + 25 // 2)
PRELOAD = os.environ.get("V4L2_DEVICE_PRELOAD", "")
SHOTS = os.environ.get("CLIPVIEW_SHOTS")  # a folder to keep the screenshots in, if set
QUIET_SECONDS = 1.5  # a picture unchanged this long, the program answering: playback has ended


def near(have, want, tolerance=60):
    return all(abs(a - b) <= tolerance for a, b in zip(have, want))


def upright(picture):
    w, h = picture.size
    return (near(picture.getpixel((w // 4, h // 4)), RED) and near(picture.getpixel((3 * w // 4, h // 4)), GREEN)
            and near(picture.getpixel((w // 4, 3 * h // 4)), BLUE))


def frame_number(picture):
    """The 16 bits in the lower right quadrant, or None when they do not read."""
    w, h = picture.size
    number = 0
    for cell in range(16):
        x = w // 2 + (cell % 8) * (w // 2) // 8 + (w // 2) // 16
        y = h // 2 + (cell // 8) * (h // 2) // 4 + (h // 2) // 8
        pixel = picture.getpixel((x, y))
        if near(pixel, WHITE):
            number |= 1 << (15 - cell)
        elif not near(pixel, BLACK):
            return None
    return number


@unittest.skipUnless(PRELOAD, "the emulated webcam is not built")
class ClipViewCamera(unittest.TestCase):
    def setUp(self):
        self.control = tempfile.mkdtemp(prefix="clipview-camera-")
        self.addCleanup(shutil.rmtree, self.control, ignore_errors=True)
        self.x = XSession()
        self.addCleanup(self.x.close)

    def start(self, nodes="0,1", first_frame_late_ms=0):
        self.process = self.x.start(program("clipview"), env={"LD_PRELOAD": PRELOAD, "V4L2_EMU_CONTROL": self.control,
                                                              "V4L2_EMU_NODES": nodes,
                                                              "V4L2_EMU_FIRST_FRAME_LATE_MS": str(first_frame_late_ms)})
        self.addCleanup(self.process.stderr.close)
        self.addCleanup(self.process.stdout.close)
        self.form = self.x.wait_window("Ver vídeo...")
        wait_until(lambda: self.x.outer_geometry(self.form)[2:] == (217, 204), 5,
                   lambda: f"the form does not settle: {self.x.outer_geometry(self.form)}")

    def picture(self, name=None):
        return self.x.client_image(self.x.wait_window("Entrada"),
                                   save_as=SHOTS and name and os.path.join(SHOTS, name))

    def number_shown(self):
        return frame_number(self.picture())

    def number_changed(self, last):
        """The frame number shown, when it reads and differs from `last`."""
        number = self.number_shown()
        return number if number is not None and number != last else None

    def play_camera(self):
        self.x.click(self.form, *ABRIR_VIDEO)
        self.x.wait_window("Entrada")
        wait_until(lambda: self.number_shown() is not None, 15, "no camera picture")
        self.assert_playing()

    def assert_playing(self):
        """The frame number grows after clipview has dispatched what was sent to it."""
        self.x.sync(self.x.wait_window("Entrada"))
        first = self.number_shown()
        wait_until(lambda: (self.number_shown() or -1) > (first or -1), 10, f"the frame number stays at {first}")

    def assert_still(self):
        """Playback has ended: the emulated camera gives 15 or 30 frames a
        second, each with a new number, so a picture unchanged over
        QUIET_SECONDS while clipview answers means the loop stopped."""
        self.x.wait_picture_still(self.x.wait_window("Entrada"), QUIET_SECONDS, what="the picture in Entrada")

    def test_abrir_video_plays_the_camera_upright_in_entrada(self):
        self.start()
        self.play_camera()
        picture = self.picture("camera.png")
        if SHOTS:
            self.x.screenshot(save_as=os.path.join(SHOTS, "camera_screen.png"))
        self.assertTrue(upright(picture), "the camera's picture is not upright")
        # Five pictures in a row, each awaited as the one after the last seen.
        numbers = [self.number_shown()]
        for _ in range(4):
            numbers.append(wait_until(lambda: self.number_changed(numbers[-1]), 10,
                                      f"the frame number stays at {numbers[-1]}"))
        self.assertEqual(numbers, sorted(numbers), "frames out of order")

    def test_a_camera_slow_to_send_its_first_frame_plays(self):
        self.start(first_frame_late_ms=2500)  # a webcam settling its exposure
        self.play_camera()
        self.assertTrue(upright(self.picture()))

    def test_parar_video_stops_the_camera_and_releases_it(self):
        self.start(nodes="0")  # one camera: playing again needs it released
        self.play_camera()
        self.x.click(self.form, *PARAR_VIDEO)
        self.assert_still()
        self.play_camera()
        self.assertTrue(upright(self.picture()))

    def test_closing_the_form_during_camera_playback_ends_the_program(self):
        self.start()
        self.play_camera()
        self.x.close_window(self.form)
        _, errors = self.process.communicate(timeout=10)
        self.assertEqual(self.process.returncode, 0, errors)

    def test_an_unplugged_camera_ends_playback(self):
        self.start(nodes="0")
        self.play_camera()
        with open(os.path.join(self.control, "unplug0"), "w"):
            pass
        self.assert_still()
        self.assertIsNone(self.process.poll())
        self.assertEqual(len(self.x.find_windows("Entrada")), 1, "the last picture stays")
        os.remove(os.path.join(self.control, "unplug0"))
        self.play_camera()


if __name__ == "__main__":
    unittest.main()
