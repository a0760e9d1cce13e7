"""The kit's Debian package: made by CPack from the build tree into a
temporary folder, then its file list and control fields read back with
dpkg-deb. Its dependencies must be the run-time packages the kit needs,
found by dpkg-shlibdeps plus Qt's platform plugins, and nothing for building.
"""
import os
import re
import shutil
import subprocess
import unittest
from pathlib import Path

BUILD = Path(os.environ["VISLIB_BUILD"])
CPACK = os.environ.get("VISLIB_CPACK", "cpack")
PROGRAMS = [p for p in os.environ.get("VISLIB_PROGRAMS", "").split(",") if p]
VIEWERS = [p for p in ("picview", "clipview") if p in PROGRAMS]
WORK = BUILD / "tests" / "package" / "tmp"

# The OpenCV modules the library links (those it calls, since the linker
# drops the others); the rest of OpenCV is not needed.
OPENCV_MODULES = {"core", "imgproc", "imgcodecs", "videoio"}


def run(args):
    result = subprocess.run([str(a) for a in args], capture_output=True, text=True)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(map(str, args))} exited {result.returncode}\n"
                             f"{result.stdout}\n{result.stderr}")
    return result.stdout


def setUpModule():
    global DEB
    shutil.rmtree(WORK, ignore_errors=True)
    WORK.mkdir(parents=True)
    run([CPACK, "-G", "DEB", "--config", BUILD / "CPackConfig.cmake", "-B", WORK])
    debs = list(WORK.glob("*.deb"))
    if len(debs) != 1:
        raise AssertionError(f"want one .deb in {WORK}, have {debs}")
    DEB = debs[0]


def field(name):
    return run(["dpkg-deb", "-f", DEB, name]).strip()


def depends():
    """Package names of the Depends field, without versions."""
    return [re.sub(r"\s*\(.*\)", "", d).strip() for d in field("Depends").split(",")]


class PackageFiles(unittest.TestCase):
    def setUp(self):
        # "-rwxr-xr-x root/root 123 2024-01-01 00:00 ./usr/bin/picview" or "... -> target"
        self.entries = {}
        for line in run(["dpkg-deb", "-c", DEB]).splitlines():
            path = line.split(None, 5)[5]
            name, _, target = path.partition(" -> ")
            self.entries[name] = target

    def test_holds_the_library_header_and_package_files(self):
        wanted = {
            "./usr/lib/libvislib.so.1.0.0": "",
            "./usr/lib/libvislib.so.1": "libvislib.so.1.0.0",
            "./usr/lib/libvislib.so": "libvislib.so.1",
            "./usr/include/vislib.h": "",
            "./usr/lib/pkgconfig/vislib.pc": "",
            "./usr/lib/cmake/vislib/vislibConfig.cmake": "",
            "./usr/lib/cmake/vislib/vislibTargets.cmake": "",
            "./usr/share/doc/vislib/examples/save_frame.cpp": "",
        }
        for path, target in wanted.items():
            with self.subTest(path=path):
                self.assertIn(path, self.entries)
                self.assertEqual(self.entries[path], target, f"{path} link target")

    def test_holds_the_programs_menu_entries_and_icons(self):
        for program in PROGRAMS:
            self.assertIn(f"./usr/bin/{program}", self.entries)
        for viewer in VIEWERS:
            with self.subTest(viewer=viewer):
                self.assertIn(f"./usr/share/applications/{viewer}.desktop", self.entries)
                self.assertIn(f"./usr/share/icons/hicolor/scalable/apps/{viewer}.svg", self.entries)
                self.assertIn(f"./usr/share/icons/hicolor/48x48/apps/{viewer}.png", self.entries)

    def test_holds_nothing_of_the_build_or_tests(self):
        strays = [p for p in self.entries
                  if re.search(r"test|bench|fuzz|gtest|\.a$|/examples/(show_image|save_frame|play_video)$", p)]
        self.assertEqual(strays, [])


class PackageDependencies(unittest.TestCase):
    def test_names_the_run_time_libraries_and_the_qt_platform_plugins(self):
        have = depends()
        for package in ["libc6", "libstdc++6", "libopencv-core406", "libqt6widgets6",
                        "qt6-qpa-plugins"]:
            self.assertIn(package, have)

    def test_names_no_opencv_module_beyond_those_the_library_links(self):
        opencv = {d for d in depends() if d.startswith("libopencv")}
        self.assertIn("libopencv-core406", opencv)
        self.assertLessEqual(opencv, {f"libopencv-{m}406" for m in OPENCV_MODULES})

    def test_names_no_package_for_building_testing_or_benchmarking(self):
        for dependency in depends():
            with self.subTest(dependency=dependency):
                self.assertNotRegex(dependency, r"-dev$|gtest|gmock|benchmark|gif|stb|asan|ubsan")

    def test_every_dependency_is_a_package_of_this_system(self):
        for dependency in depends():
            with self.subTest(dependency=dependency):
                run(["dpkg-query", "-W", dependency])

    def test_registers_the_library_with_ldconfig(self):
        self.assertIn("libvislib 1 vislib", run(["dpkg-deb", "-I", DEB, "shlibs"]))


if __name__ == "__main__":
    unittest.main(verbosity=2)
