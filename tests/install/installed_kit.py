"""The installed Debian packages used as a user would: the manual pages are
found, the installed examples (C++ and C) build through pkg-config and
through find_package and run, and both viewers open a file on a real display,
picview's form in the font its form file asks for.

The same cases run on a fresh Debian root (fresh_root_test.py, commands run
through chroot) and on the machine itself (installed_test.py, the
autopkgtests). Each test class here is a base: a runner subclasses it with
`system`, the System the packages are installed on.
"""
import os
import re
import sys
import unittest
from pathlib import Path

from PIL import Image

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
import picview_test  # noqa: E402  (a module, so that its own tests are not run here)
from xsession import XSession, wait_until  # noqa: E402

from debian_packages import PACKAGES  # noqa: E402
from install_commands import HALVES_SIZE, make_halves_video, run  # noqa: E402


class System:
    """Where the packages are installed: commands run there with run(), its
    folder `work` (a path on that system) is seen here as host(work)."""

    def __init__(self, work):
        self.work = work

    def run(self, *command, timeout=600):
        return run(command, timeout=timeout)

    def host(self, path):
        return Path(path)

    def on_display(self, display, program):
        """The command that starts an installed program on display."""
        return [program]

    def make_kit_files(self):
        """The files the programs are tried on, in work/kit."""
        kit = self.host(self.work) / "kit"
        kit.mkdir(parents=True, exist_ok=True)
        make_halves_video(kit / "halves.avi", 12)
        picview_test.halves(picview_test.RED, picview_test.BLUE).save(kit / "halves.png")


class Installed(unittest.TestCase):
    system = None

    def test_the_three_packages_are_installed(self):
        status = self.system.run("dpkg-query", "-W", "-f", "${Package} ${Status}\n", *PACKAGES)
        self.assertEqual(sorted(status.splitlines()), [f"{p} install ok installed" for p in sorted(PACKAGES)])

    def test_man_finds_each_programs_page(self):
        for program in ("picview", "clipview", "blankform"):
            with self.subTest(program=program):
                self.assertEqual(self.system.run("man", "-w", program).strip(), f"/usr/share/man/man1/{program}.1.gz")


class BuildingAgainstTheLibrary(unittest.TestCase):
    """The installed examples, built as a user's own program would be, and run."""
    system = None

    @classmethod
    def setUpClass(cls):
        work = cls.system.work
        cls.system.run("rm", "-rf", f"{work}/examples", f"{work}/examples-build")
        cls.system.run("cp", "-r", "/usr/share/doc/libvislib-dev/examples", f"{work}/examples")
        flags = cls.system.run("pkg-config", "--cflags", "--libs", "vislib").split()
        cls.system.run("c++", "-std=c++17", f"{work}/examples/save_frame.cpp", "-o", f"{work}/save_frame", *flags)
        cls.system.run("cc", "-std=c99", "-pedantic", "-Wall", "-Wextra", "-Werror",
                       f"{work}/examples/threshold_video.c", "-o", f"{work}/threshold_video", *flags)
        cls.system.run("cmake", "-S", f"{work}/examples", "-B", f"{work}/examples-build")
        cls.system.run("cmake", "--build", f"{work}/examples-build", "-j4")

    def save_frame(self, program, name):
        work = self.system.work
        out = self.system.run("/usr/bin/env", "QT_QPA_PLATFORM=offscreen", program, f"{work}/kit/halves.avi",
                              f"{work}/{name}.gif", f"{work}/{name}.jpg", 90, 3)
        self.assertIn(f"frame 3, {HALVES_SIZE[0]} x {HALVES_SIZE[1]}, saved both", out)
        with Image.open(self.system.host(f"{work}/{name}.gif")) as gif:
            rgb = gif.convert("RGB")
        self.assertEqual(rgb.size, HALVES_SIZE)
        for channel, have, want in zip("RGB", rgb.getpixel((80, 90)), (255, 0, 0)):
            self.assertLess(abs(have - want), 48, f"{name}.gif's bottom half, {channel}")

    def test_a_program_built_with_pkg_config_runs(self):
        self.save_frame(f"{self.system.work}/save_frame", "pkg-config")

    def test_a_c_program_built_with_pkg_config_runs(self):
        work = self.system.work
        out = self.system.run("/usr/bin/env", "QT_QPA_PLATFORM=offscreen", f"{work}/threshold_video",
                              f"{work}/kit/halves.avi", f"{work}/thresholded.avi")
        shown = re.search(r"(\d+) frames shown, (\d+) written", out)
        self.assertTrue(shown, out)
        self.assertGreater(int(shown.group(1)), 0)
        self.assertEqual(shown.group(1), shown.group(2))

    def test_programs_built_with_find_package_run(self):
        self.save_frame(f"{self.system.work}/examples-build/save_frame", "cmake")
        for example in ("show_image", "play_video", "threshold_video"):
            built = self.system.host(f"{self.system.work}/examples-build/{example}")
            self.assertTrue(os.access(built, os.X_OK), example)


class PicViewInstalled(picview_test.PicViewSession):
    """The installed picview on a virtual display, its form measured as the
    build's own tests measure it."""
    system = None

    def command(self):
        return self.system.on_display(self.x.display, "picview")

    def test_shows_the_file_it_is_given_in_the_forms_font(self):
        picture = f"{self.system.work}/kit/halves.png"
        self.launch(picture)
        # Label2's text as wide as Liberation Sans draws it: the font the forms ask for is there.
        self.assert_label2_shows(picture)
        self.wait_picture(picview_test.RED, picview_test.BLUE)


class ClipViewInstalled(unittest.TestCase):
    system = None

    def test_plays_the_file_it_is_given(self):
        x = XSession()
        self.addCleanup(x.close)
        process = x.start(*self.system.on_display(x.display, "clipview"), f"{self.system.work}/kit/halves.avi")
        self.addCleanup(process.stderr.close)
        self.addCleanup(process.stdout.close)
        window = x.wait_window("Entrada")

        def bottom():
            image = x.client_image(window).convert("RGB")
            return image.getpixel((image.width // 2, 3 * image.height // 4))

        wait_until(lambda: all(abs(a - b) < 48 for a, b in zip(bottom(), (255, 0, 0))), 10,
                   lambda: f"Entrada shows {bottom()}")
        self.assertIsNone(process.poll())
