"""The kit's Debian packages: made by CPack from the build tree into a
temporary folder, then each one's files and control fields read back with
dpkg-deb, and all three checked by lintian.

The split is Debian's for a library: libvislib1 holds the shared library
alone, libvislib-dev what building against it needs, vislib the programs.
Run-time dependencies come from dpkg-shlibdeps; nothing for building,
testing or benchmarking may appear beside them.
"""
import gzip
import os
import re
import shutil
import subprocess
import unittest
from pathlib import Path

from install_commands import run

BUILD = Path(os.environ["VISLIB_BUILD"])
CPACK = os.environ.get("VISLIB_CPACK", "cpack")
PROGRAMS = [p for p in os.environ.get("VISLIB_PROGRAMS", "").split(",") if p]
VIEWERS = [p for p in ("picview", "clipview") if p in PROGRAMS]
WORK = BUILD / "tests" / "package" / "tmp"
LIB = "./usr/lib/x86_64-linux-gnu"
PACKAGES = ["libvislib1", "libvislib-dev", "vislib"]

# The OpenCV modules the library links (those it calls, since the linker
# drops the others); the rest of OpenCV is not needed.
OPENCV_MODULES = {"core", "imgproc", "imgcodecs", "videoio"}

# lintian's warnings that these packages keep, and why.
ACCEPTED_WARNINGS = {
    # The packages are made for the kit's users, not uploaded to Debian's
    # archive: there is no "intent to package" bug for a first upload to close.
    "initial-upload-closes-no-bugs",
}


def setUpModule():
    global DEBS
    shutil.rmtree(WORK, ignore_errors=True)
    WORK.mkdir(parents=True)
    run([CPACK, "-G", "DEB", "--config", BUILD / "CPackConfig.cmake", "-B", WORK])
    DEBS = {run(["dpkg-deb", "-f", deb, "Package"]).strip(): deb for deb in WORK.glob("*.deb")}


def field(package, name):
    return run(["dpkg-deb", "-f", DEBS[package], name]).strip()


def version():
    return field("libvislib1", "Version")


def depends(package):
    """The Depends field as a list of "name" or "name (relation)" entries."""
    return [d.strip() for d in field(package, "Depends").split(",")]


def names(dependencies):
    return [re.sub(r"\s*\(.*\)", "", d) for d in dependencies]


def entries(package):
    """Path -> link target ("" for a file) of everything but folders."""
    found = {}
    # "-rwxr-xr-x root/root 123 2024-01-01 00:00 ./usr/bin/picview" or "... -> target"
    for line in run(["dpkg-deb", "-c", DEBS[package]]).splitlines():
        path = line.split(None, 5)[5]
        name, _, target = path.partition(" -> ")
        if not name.endswith("/"):
            found[name] = target
    return found


def member(package, path):
    """The bytes of one file of a package."""
    tree = run(["dpkg-deb", "--fsys-tarfile", DEBS[package]], text=False)
    return subprocess.run(["tar", "-xO", path], input=tree, capture_output=True, check=True).stdout


def control_files(package):
    folder = WORK / "control" / package
    shutil.rmtree(folder, ignore_errors=True)
    folder.parent.mkdir(parents=True, exist_ok=True)
    run(["dpkg-deb", "--control", DEBS[package], folder])
    return {p.name: p.read_text() for p in folder.iterdir()}


def doc_files(package):
    return {f"./usr/share/doc/{package}/copyright": "", f"./usr/share/doc/{package}/changelog.Debian.gz": ""}


class PackageSet(unittest.TestCase):
    def test_three_packages_of_one_version_named_as_debian_names_them(self):
        self.assertEqual(sorted(DEBS), sorted(PACKAGES))
        self.assertRegex(version(), r"^\d+\.\d+\.\d+-\d+$")
        for package, deb in DEBS.items():
            with self.subTest(package=package):
                self.assertEqual(field(package, "Version"), version())
                self.assertEqual(deb.name, f"{package}_{version()}_amd64.deb")
        self.assertEqual([field(p, "Section") for p in PACKAGES], ["libs", "libdevel", "graphics"])

    def test_descriptions_are_a_summary_and_lines_debian_can_show(self):
        for package in PACKAGES:
            with self.subTest(package=package):
                summary, *body = field(package, "Description").splitlines()
                self.assertLessEqual(len(summary), 80)
                self.assertTrue(body, "no extended description")
                self.assertLessEqual(max(map(len, body)), 80)


class PackageFiles(unittest.TestCase):
    def test_the_library_package_holds_the_shared_library_alone(self):
        self.assertEqual(entries("libvislib1"), {
            f"{LIB}/libvislib.so.1.0.0": "",
            f"{LIB}/libvislib.so.1": "libvislib.so.1.0.0",
            **doc_files("libvislib1"),
        })

    def test_the_development_package_holds_what_building_against_the_library_needs(self):
        examples = "./usr/share/doc/libvislib-dev/examples"
        have = entries("libvislib-dev")
        wanted = {
            "./usr/include/vislib.h": "",
            **{f"./usr/include/vislib/{name}.h": "" for name in
               ("opencv_c", "opencv_types", "opencv_functions")},
            f"{LIB}/libvislib.so": "libvislib.so.1",
            f"{LIB}/pkgconfig/vislib.pc": "",
            f"{LIB}/cmake/vislib/vislibConfig.cmake": "",
            f"{LIB}/cmake/vislib/vislibConfigVersion.cmake": "",
            f"{LIB}/cmake/vislib/vislibTargets.cmake": "",
            **{f"{examples}/{name}": "" for name in
               ("CMakeLists.txt", "show_image.cpp", "save_frame.cpp", "play_video.cpp",
                "threshold_video.c")},
            **doc_files("libvislib-dev"),
        }
        for path, target in wanted.items():
            with self.subTest(path=path):
                self.assertIn(path, have)
                self.assertEqual(have[path], target, f"{path} link target")
        # The rest is the CMake package's per-configuration target file.
        self.assertEqual([p for p in have if p not in wanted and not re.search(r"/vislibTargets-\w+\.cmake$", p)], [])

    def test_the_programs_package_holds_programs_manual_pages_menu_entries_and_icons(self):
        have = entries("vislib")
        wanted = [*doc_files("vislib"),
                  *[f"./usr/bin/{program}" for program in PROGRAMS],
                  *[f"./usr/share/man/man1/{program}.1.gz" for program in PROGRAMS],
                  *[f"./usr/share/applications/{viewer}.desktop" for viewer in VIEWERS],
                  *[f"./usr/share/icons/hicolor/scalable/apps/{viewer}.svg" for viewer in VIEWERS],
                  *[f"./usr/share/icons/hicolor/48x48/apps/{viewer}.png" for viewer in VIEWERS]]
        for path in wanted:
            with self.subTest(path=path):
                self.assertIn(path, have)
        self.assertEqual([p for p in have if "/lib/" in p or "/include/" in p], [])

    def test_every_package_has_a_dep5_copyright_file_and_its_changelog(self):
        for package in PACKAGES:
            with self.subTest(package=package):
                copyright = member(package, f"./usr/share/doc/{package}/copyright").decode()
                self.assertTrue(copyright.startswith(
                    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
                self.assertRegex(copyright, r"\nFiles: \*\nCopyright: .+\nLicense: \S+")
                changelog = gzip.decompress(member(package, f"./usr/share/doc/{package}/changelog.Debian.gz"))
                self.assertTrue(changelog.startswith(f"vislib ({version()}) ".encode()), changelog[:60])

    def test_hold_nothing_of_the_build_or_tests(self):
        for package in PACKAGES:
            strays = [p for p in entries(package)
                      if re.search(r"test|bench|fuzz|gtest|\.a$|/examples/(show_image|save_frame|play_video)$", p)]
            self.assertEqual(strays, [], package)


class PackageControl(unittest.TestCase):
    def test_the_library_is_registered_by_the_ldconfig_trigger_not_by_scripts(self):
        control = control_files("libvislib1")
        self.assertIn("activate-noawait ldconfig", control["triggers"].splitlines())
        upstream = version().split("-")[0]
        self.assertEqual(control["shlibs"], f"libvislib 1 libvislib1 (>= {upstream})\n")
        for package in PACKAGES:
            scripts = {"preinst", "postinst", "prerm", "postrm"} & set(control_files(package))
            self.assertEqual(scripts, set(), f"{package} has maintainer scripts")

    def test_the_library_depends_on_the_run_time_libraries_it_links_only(self):
        have = names(depends("libvislib1"))
        for package in ["libc6", "libstdc++6", "libopencv-core406", "libqt6widgets6"]:
            self.assertIn(package, have)
        opencv = {d for d in have if d.startswith("libopencv")}
        self.assertLessEqual(opencv, {f"libopencv-{m}406" for m in OPENCV_MODULES})

    def test_the_development_package_depends_on_its_library_and_the_opencv_headers(self):
        self.assertEqual(depends("libvislib-dev"), [f"libvislib1 (= {version()})", "libopencv-dev (>= 4.6)"])

    def test_the_programs_depend_on_the_library_the_platform_plugins_and_the_forms_font(self):
        have = depends("vislib")
        for dependency in [f"libvislib1 (= {version()})", "qt6-qpa-plugins", "fonts-liberation"]:
            self.assertIn(dependency, have)
        self.assertIn("libqt6widgets6", names(have))

    def test_run_time_packages_need_nothing_for_building_testing_or_benchmarking(self):
        for package in ["libvislib1", "vislib"]:
            for dependency in names(depends(package)):
                with self.subTest(package=package, dependency=dependency):
                    self.assertNotRegex(dependency, r"-dev$|gtest|gmock|benchmark|gif|stb|asan|ubsan")

    def test_every_dependency_is_a_package_of_this_system(self):
        for package in PACKAGES:
            for dependency in set(names(depends(package))) - set(PACKAGES):
                with self.subTest(package=package, dependency=dependency):
                    run(["dpkg-query", "-W", dependency])


class Lintian(unittest.TestCase):
    def test_finds_no_error_and_no_warning_but_those_explained_here(self):
        result = subprocess.run(["lintian", "--tag-display-limit", "0", *DEBS.values()],
                                capture_output=True, text=True)
        # "E: vislib: some-tag [detail]"
        tags = re.findall(r"^([EW]): (\S+): (\S+)", result.stdout, re.MULTILINE)
        errors = [t for t in tags if t[0] == "E"]
        unexplained = [t for t in tags if t[0] == "W" and t[2] not in ACCEPTED_WARNINGS]
        self.assertEqual(errors + unexplained, [], result.stdout)
        self.assertIn(result.returncode, (0, 2), result.stderr)  # 2: tags shown, none of them errors


if __name__ == "__main__":
    unittest.main(verbosity=2)
