"""clipview's default source, the camera, over the emulated webcam
(tests/v4l2_device, preloaded into clipview only): "ABRIR VIDEO" with
"Entrada de cámara" checked plays the camera upright in "Entrada";
"PARAR VIDEO", closing the form and unplugging the camera end playback.

The camera's picture: red upper left, green upper right, blue lower left,
and in the lower right the frame number's 16 bits (2 rows of 8 cells, most
significant first, white for 1) above a grey patch."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from xsession import XSession, program, wait_until

RED, GREEN, BLUE, WHITE, BLACK = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255), (0, 0, 0)
ABRIR_VIDEO = (40 + 113 // 2, 16 + 25 // 2)
PARAR_VIDEO = (40 + 113 // 2, 48 + 25 // 2)
PRELOAD = os.environ.get("V4L2_DEVICE_PRELOAD", "")
SHOTS = os.environ.get("CLIPVIEW_SHOTS")  # a folder to keep the screenshots in, if set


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

    def start(self, nodes="0,1"):
        env = dict(self.x.env, LD_PRELOAD=PRELOAD, V4L2_EMU_CONTROL=self.control, V4L2_EMU_NODES=nodes)
        self.process = subprocess.Popen([program("clipview")], env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        self.x.processes.append(self.process)
        self.addCleanup(self.process.stderr.close)
        self.addCleanup(self.process.stdout.close)
        self.form = self.x.wait_window("Ver vídeo...")
        wait_until(lambda: self.x.outer_geometry(self.form)[2:] == (217, 204), 5, "the form does not settle")

    def picture(self, name=None):
        return self.x.client_image(self.x.wait_window("Entrada"),
                                   save_as=SHOTS and name and os.path.join(SHOTS, name))

    def number_shown(self):
        return frame_number(self.picture())

    def play_camera(self):
        self.x.click(self.form, *ABRIR_VIDEO)
        self.x.wait_window("Entrada")
        wait_until(lambda: self.number_shown() is not None, 15, "no camera picture")
        self.assert_playing()

    def assert_playing(self):
        first = self.number_shown()
        wait_until(lambda: (self.number_shown() or -1) > (first or -1), 10, f"the frame number stays at {first}")

    def assert_still(self, seconds=1.5):
        """The picture settles (a frame shown as playback ended may still be
        painted) and then stays as it is."""
        shots = [self.picture().tobytes()]

        def settled():
            time.sleep(0.3)
            shots.append(self.picture().tobytes())
            return shots[-1] == shots[-2]

        wait_until(settled, 10, "the picture in Entrada keeps changing")
        time.sleep(seconds)
        self.assertEqual(self.picture().tobytes(), shots[-1], "the picture in Entrada still changes")

    def test_abrir_video_plays_the_camera_upright_in_entrada(self):
        self.start()
        self.play_camera()
        picture = self.picture("camera.png")
        if SHOTS:
            self.x.screenshot(save_as=os.path.join(SHOTS, "camera_screen.png"))
        self.assertTrue(upright(picture), "the camera's picture is not upright")
        numbers = []
        for _ in range(5):
            numbers.append(self.number_shown())
            time.sleep(0.2)
        self.assertEqual(numbers, sorted(numbers), "frames out of order")
        self.assertGreater(numbers[-1], numbers[0])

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
        _, errors = self.process.communicate(timeout=5)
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
