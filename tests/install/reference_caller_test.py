"""Programs written for the reference release, built against the installed
header with only their include lines changed (warnings are errors):
reference_caller.cpp uses every short-hand of the old headers and runs on a
video made here; reference_caller.c, strict C99, calls the core and image
processing through the header's C view; the header and the core's drawing
header compile together in either order.
"""
import os
import shutil
import unittest
from pathlib import Path

from install_commands import run

BUILD = Path(os.environ["VISLIB_BUILD"])
CMAKE = os.environ.get("VISLIB_CMAKE", "cmake")
CXX = os.environ.get("VISLIB_CXX", "c++")
CC = os.environ.get("VISLIB_CC", "cc")
SANITIZER_FLAGS = ["-fsanitize=address,undefined"] if os.environ.get("VISLIB_SANITIZE") == "1" else []
LIBDIR = os.environ.get("VISLIB_LIBDIR", "lib/x86_64-linux-gnu")
HERE = Path(__file__).resolve().parent
WORK = BUILD / "tests" / "install" / "reference-caller"
PREFIX = WORK / "prefix"
VIDEO = WORK / "grey.avi"
VIDEO_FRAMES = 12
STRICT = ["-std=c++11", "-Wall", "-Wextra", "-Wpedantic", "-Werror"]


def pkg_config(*args):
    env = dict(os.environ, PKG_CONFIG_PATH=str(PREFIX / LIBDIR / "pkgconfig"))
    return run(["pkg-config", *args, "vislib"], env=env).split()


def setUpModule():
    shutil.rmtree(WORK, ignore_errors=True)
    WORK.mkdir(parents=True)
    run([CMAKE, "--install", BUILD, "--prefix", PREFIX])
    run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "color=c=gray:s=64x48:r=25",
         "-frames:v", VIDEO_FRAMES, "-c:v", "mjpeg", "-q:v", "2", "-pix_fmt", "yuvj420p", VIDEO])


class ReferenceCaller(unittest.TestCase):
    def test_builds_and_reads_writes_and_captures_through_the_short_hands(self):
        binary = WORK / "reference_caller"
        rpath = "-Wl,-rpath," + pkg_config("--variable=libdir")[0]
        run([CXX, *STRICT, *SANITIZER_FLAGS, HERE / "reference_caller.cpp", "-o", binary,
             *pkg_config("--cflags", "--libs"), rpath])
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=str(WORK / "config"))
        lines = run([binary, VIDEO, WORK], env=env, timeout=60).splitlines()
        self.assertEqual(lines, [
            "rgb bgr",                # CV_RGB(10, 20, 30) is blue 30, green 20, red 10
            "copy 30 20 10",          # cvCopyImage
            "loaded 30 20 10",        # cvvSaveImage, then cvvLoadImage in colour
            "grey 18 at 2,1",         # cvvConvertImage: luminance of red 10, green 20, blue 30
            "camera none",            # cvCaptureFromCAM of a device that is not there
            f"frames {VIDEO_FRAMES} written {VIDEO_FRAMES} read back {VIDEO_FRAMES}",
        ])


class ReferenceCallerInC(unittest.TestCase):
    def test_builds_as_strict_c99_and_computes_and_saves_through_the_c_interface(self):
        binary = WORK / "reference_caller_c"
        rpath = "-Wl,-rpath," + pkg_config("--variable=libdir")[0]
        run([CC, "-std=c99", "-pedantic", "-Wall", "-Wextra", "-Werror", *SANITIZER_FLAGS,
             HERE / "reference_caller.c", "-o", binary, *pkg_config("--cflags", "--libs"), rpath])
        lines = run([binary, WORK], env=dict(os.environ, QT_QPA_PLATFORM="offscreen"), timeout=60).splitlines()
        self.assertEqual(lines, [
            "rgb 30 20 10",           # CV_RGB gives blue, green, red in C too
            "white 1024 of 2048",     # cvCvtColor, cvSmooth, cvThreshold: the gradient's right half
            "histogram 1024 1024",    # cvCalcHist and the bins' short-hands
            "planes 3 2 1",           # cvCvtPixToPlane, then cvCvtPlaneToPix in reverse order
            "saved 1 1",              # cvSaveImage with two arguments and with a parameter list
            "low quality smaller 1",  # the list's JPEG quality 5 against the default 95
        ])


class IncludeOrder(unittest.TestCase):
    """vislib.h and <opencv2/imgproc.hpp>, or the core's drawing C header,
    in either order: no error and no redefinition warning."""

    USE = ("CvScalar colour(IplImage* a, IplImage* b) {\n"
           "    cvCopyImage(a, b);\n"
           "    cvSet(a, CV_RGB(1, 2, 3), 0);\n"
           "    return CV_RGB(1, 2, 3);\n"
           "}\n")

    def test_either_order_compiles_without_warnings(self):
        pairs = [("vislib.h", "opencv2/imgproc.hpp"), ("opencv2/imgproc.hpp", "vislib.h"),
                 ("vislib.h", "opencv2/imgproc/imgproc_c.h"), ("opencv2/imgproc/imgproc_c.h", "vislib.h")]
        for first, second in pairs:
            with self.subTest(first=first, second=second):
                source = WORK / f"order-{first.replace('/', '_')}.cpp"
                source.write_text(f"#include <{first}>\n#include <{second}>\n{self.USE}")
                run([CXX, *STRICT, "-fsyntax-only", source, *pkg_config("--cflags")])


if __name__ == "__main__":
    unittest.main(verbosity=2)
