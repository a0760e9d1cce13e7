"""The kit installed into a temporary prefix, used the way its users do.

Installs the build tree with `cmake --install --prefix`, checks the tree
(soname links, header, pkg-config file and CMake package in the multiarch
folder, programs that find their library, manual pages, menu entries and
icons, none of the Debian packages' own files), builds the installed examples against
the prefix through pkg-config and through find_package, and runs them on a
video file made here, checking the files they write decode to the frame.

In a sanitized build the installed library is sanitized too, so the examples
are built and linked with the same sanitizer flags.
"""
import os
import shutil
import subprocess
import unittest
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from PIL import Image

from install_commands import HALVES_SIZE, make_halves_video, run

BUILD = Path(os.environ["VISLIB_BUILD"])
CMAKE = os.environ.get("VISLIB_CMAKE", "cmake")
CXX = os.environ.get("VISLIB_CXX", "c++")
CC = os.environ.get("VISLIB_CC", "cc")
PROGRAMS = [p for p in os.environ.get("VISLIB_PROGRAMS", "").split(",") if p]
LIBDIR = os.environ.get("VISLIB_LIBDIR", "lib/x86_64-linux-gnu")
SANITIZE = os.environ.get("VISLIB_SANITIZE") == "1"
SANITIZER_FLAGS = ["-fsanitize=address,undefined"] if SANITIZE else []
EXAMPLES = ["show_image", "save_frame", "play_video", "threshold_video"]
C_EXAMPLES = {"threshold_video"}  # C99, built by the C compiler
VIEWERS = [p for p in ("picview", "clipview") if p in PROGRAMS]
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
OPENED_TYPES = {"picview": "image/gif", "clipview": "video/x-msvideo"}

WORK = BUILD / "tests" / "install" / "tmp"
PREFIX = WORK / "prefix"
VIDEO = WORK / "halves.avi"
VIDEO_FRAMES = 24
VIDEO_SIZE = HALVES_SIZE


def example_env():
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=str(WORK / "config"))
    env.pop("DISPLAY", None)
    return env


def setUpModule():
    shutil.rmtree(WORK, ignore_errors=True)
    WORK.mkdir(parents=True)
    run([CMAKE, "--install", BUILD, "--prefix", PREFIX])
    make_halves_video(VIDEO, VIDEO_FRAMES)


class InstallTree(unittest.TestCase):
    def test_library_has_versioned_soname_links(self):
        lib = PREFIX / LIBDIR
        self.assertTrue((lib / "libvislib.so.1.0.0").is_file())
        self.assertFalse((lib / "libvislib.so.1.0.0").is_symlink())
        self.assertEqual(os.readlink(lib / "libvislib.so.1"), "libvislib.so.1.0.0")
        self.assertEqual(os.readlink(lib / "libvislib.so"), "libvislib.so.1")
        dynamic = run(["readelf", "-d", lib / "libvislib.so.1.0.0"])
        self.assertIn("Library soname: [libvislib.so.1]", dynamic)

    def test_header_and_package_files(self):
        for path in ["include/vislib.h", *[f"include/vislib/{name}.h" for name in
                                           ("opencv_c", "opencv_types", "opencv_functions")],
                     f"{LIBDIR}/pkgconfig/vislib.pc",
                     f"{LIBDIR}/cmake/vislib/vislibConfig.cmake",
                     f"{LIBDIR}/cmake/vislib/vislibConfigVersion.cmake",
                     f"{LIBDIR}/cmake/vislib/vislibTargets.cmake",
                     *[f"share/man/man1/{program}.1.gz" for program in PROGRAMS]]:
            with self.subTest(path=path):
                self.assertTrue((PREFIX / path).is_file(), f"{path} missing")

    def test_only_the_debian_packages_carry_copyright_and_changelog_files(self):
        doc = PREFIX / "share" / "doc"
        strays = [str(p.relative_to(PREFIX)) for p in doc.rglob("*")
                  if p.name in ("copyright", "changelog.Debian.gz")]
        self.assertEqual(strays, [])

    def test_programs_find_their_library_in_the_prefix(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                binary = PREFIX / "bin" / program
                self.assertTrue(os.access(binary, os.X_OK), f"{binary} not executable")
                env = dict(os.environ)
                env.pop("LD_LIBRARY_PATH", None)
                linked = run(["ldd", binary], env=env)
                self.assertNotIn("not found", linked)
                self.assertNotIn(str(BUILD / "vislib"), linked, "linked from the build tree")
                if program in VIEWERS:
                    self.assertIn(f"libvislib.so.1 => {PREFIX}/bin/../{LIBDIR}/libvislib.so.1", linked)

    def test_viewers_have_valid_menu_entries_with_icons(self):
        share = PREFIX / "share"
        for viewer in VIEWERS:
            with self.subTest(viewer=viewer):
                entry = share / "applications" / f"{viewer}.desktop"
                run(["desktop-file-validate", entry])
                lines = entry.read_text(encoding="utf-8").splitlines()
                # "Open with" hands one file to the program.
                self.assertIn(f"Exec={viewer} %f", lines)
                self.assertIn(f"Icon={viewer}", lines)
                mime_types = next(line for line in lines if line.startswith("MimeType=")).split("=")[1]
                self.assertIn(OPENED_TYPES[viewer], mime_types.split(";"))
                icons = share / "icons" / "hicolor"
                self.assertTrue((icons / "scalable" / "apps" / f"{viewer}.svg").is_file())
                for size in ICON_SIZES:
                    with Image.open(icons / f"{size}x{size}" / "apps" / f"{viewer}.png") as icon:
                        self.assertEqual(icon.size, (size, size))


class ExamplesAgainstThePrefix(unittest.TestCase):
    """The installed examples built as a user's project would be, and run."""

    @classmethod
    def setUpClass(cls):
        cls.sources = PREFIX / "share" / "doc" / "libvislib-dev" / "examples"
        cls.pkgconfig_bin = WORK / "pkgconfig-build"
        cls.cmake_bin = WORK / "cmake-build"
        # Five to six seconds a compile: the two builds and the compiles run at once.
        with ThreadPoolExecutor() as pool:
            builds = [pool.submit(cls.build_with_find_package),
                      *cls.build_with_pkgconfig(pool)]
            for build in builds:
                build.result()

    @staticmethod
    def pkg_config(*args):
        env = dict(os.environ, PKG_CONFIG_PATH=str(PREFIX / LIBDIR / "pkgconfig"))
        return run(["pkg-config", *args, "vislib"], env=env).split()

    @classmethod
    def build_with_pkgconfig(cls, pool):
        """The build line a user types, one compile per example; returns their futures."""
        cls.pkgconfig_bin.mkdir()
        flags = cls.pkg_config("--cflags", "--libs")
        rpath = "-Wl,-rpath," + cls.pkg_config("--variable=libdir")[0]
        def compile_line(example):
            if example in C_EXAMPLES:
                return [CC, "-std=c99", "-pedantic", "-Wall", "-Wextra", "-Werror", cls.sources / f"{example}.c"]
            return [CXX, "-std=c++17", cls.sources / f"{example}.cpp"]
        return [pool.submit(run, [*compile_line(example), *SANITIZER_FLAGS, "-o", cls.pkgconfig_bin / example,
                                  *flags, rpath])
                for example in EXAMPLES]

    @classmethod
    def build_with_find_package(cls):
        flags = " ".join(SANITIZER_FLAGS)
        run([CMAKE, "-S", cls.sources, "-B", cls.cmake_bin, f"-DCMAKE_PREFIX_PATH={PREFIX}",
             f"-DCMAKE_CXX_COMPILER={CXX}", f"-DCMAKE_CXX_FLAGS={flags}",
             f"-DCMAKE_C_COMPILER={CC}", f"-DCMAKE_C_FLAGS={flags}",
             f"-DCMAKE_EXE_LINKER_FLAGS={flags}"])
        run([CMAKE, "--build", cls.cmake_bin, "-j4"])

    def test_pkgconfig_links_the_core_and_image_processing_of_opencv_only(self):
        libs = self.pkg_config("--libs")
        self.assertIn("-lvislib", libs)
        self.assertEqual([f for f in libs if f.startswith("-lopencv")],
                         ["-lopencv_core", "-lopencv_imgproc"])
        self.assertIn("-I/usr/include/opencv4", self.pkg_config("--cflags"))

    def test_every_example_builds_both_ways(self):
        for folder in (self.pkgconfig_bin, self.cmake_bin):
            for example in EXAMPLES:
                with self.subTest(build=folder.name, example=example):
                    self.assertTrue(os.access(folder / example, os.X_OK))

    def check_frame(self, path, format):
        """The file decodes to the video's frame, upright and in its colours."""
        with Image.open(path) as image:
            self.assertEqual(image.format, format)
            self.assertEqual(image.size, VIDEO_SIZE)
            rgb = image.convert("RGB")
        width, height = VIDEO_SIZE
        for name, y, want in [("top", height // 4, (255, 255, 255)),
                              ("bottom", 3 * height // 4, (255, 0, 0))]:
            have = rgb.getpixel((width // 2, y))
            for channel, h, w in zip("RGB", have, want):
                self.assertLess(abs(h - w), 48, f"{path.name} {name} {channel}: have {h}, want {w}")

    def save_frame(self, folder, quality):
        gif, jpeg = WORK / f"{folder.name}-q{quality}.gif", WORK / f"{folder.name}-q{quality}.jpg"
        out = run([folder / "save_frame", VIDEO, gif, jpeg, quality, 5], env=example_env())
        self.assertIn(f"frame 5, {VIDEO_SIZE[0]} x {VIDEO_SIZE[1]}, saved both", out)
        self.check_frame(gif, "GIF")
        self.check_frame(jpeg, "JPEG")
        return jpeg.stat().st_size

    def test_save_frame_writes_a_gif_and_a_jpeg_at_the_chosen_quality(self):
        # Each build saves at its own quality: the lower one makes the smaller JPEG.
        low = self.save_frame(self.cmake_bin, 10)
        high = self.save_frame(self.pkgconfig_bin, 95)
        self.assertLess(low, high, "a JPEG of quality 10 should be smaller than one of 95")

    def test_play_video_shows_every_frame_offscreen(self):
        out = run([self.cmake_bin / "play_video", VIDEO], env=example_env(), timeout=30)
        self.assertIn(f"{VIDEO_FRAMES} frames shown", out)

    def test_the_c_example_writes_every_frame_thresholded(self):
        # The video's top half is white, its bottom half red: grey 76, under the level of 128.
        for folder in (self.pkgconfig_bin, self.cmake_bin):
            with self.subTest(build=folder.name):
                written = WORK / f"{folder.name}-thresholded.avi"
                out = run([folder / "threshold_video", VIDEO, written], env=example_env(), timeout=30)
                self.assertIn(f"{VIDEO_FRAMES} frames shown, {VIDEO_FRAMES} written", out)
                frame = WORK / f"{folder.name}-thresholded.png"
                run(["ffmpeg", "-loglevel", "error", "-y", "-i", written, "-frames:v", 1, frame])
                with Image.open(frame) as image:
                    self.assertEqual(image.size, VIDEO_SIZE)
                    grey = image.convert("L")
                width, height = VIDEO_SIZE
                for name, y, want in [("top", height // 4, 255), ("bottom", 3 * height // 4, 0)]:
                    have = grey.getpixel((width // 2, y))
                    self.assertLess(abs(have - want), 48, f"{name}: have {have}, want {want}")

    def test_examples_refuse_missing_files_and_wrong_arguments(self):
        missing = WORK / "missing.avi"
        cases = [
            ("show_image", [missing], 1, "cannot read"),
            ("save_frame", [missing, WORK / "x.gif", WORK / "x.jpg", 90], 1, "cannot open"),
            ("save_frame", [VIDEO, WORK / "x.gif", WORK / "x.jpg", 90, VIDEO_FRAMES], 1, "has no frame"),
            ("play_video", [missing], 1, "cannot open"),
            ("play_video", [], 2, "usage"),
            ("threshold_video", [missing, WORK / "x.avi"], 1, "cannot open"),
        ]
        for example, args, code, message in cases:
            with self.subTest(example=example, args=args):
                result = subprocess.run([str(a) for a in [self.cmake_bin / example, *args]],
                                        capture_output=True, text=True, env=example_env())
                self.assertEqual(result.returncode, code, result.stderr)
                self.assertIn(message, result.stderr)
        self.assertFalse((WORK / "x.gif").exists())
        self.assertFalse((WORK / "x.avi").exists())


if __name__ == "__main__":
    unittest.main(verbosity=2)
