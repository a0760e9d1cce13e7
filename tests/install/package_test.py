"""The kit's Debian packages as the source package in debian/ builds them
(dpkg-buildpackage on a copy of the tree, or the folder VISLIB_DEBS names):
each one's files and control fields read back with dpkg-deb, the library's
symbols file against what it exports, the software-centre metadata, and all
three checked by lintian.

The split is Debian's for a library: libvislib1 holds the shared library
alone, libvislib-dev what building against it needs, vislib the programs.
What a package depends on is read off this system (the package holding each
library the binaries load, the OpenCV they were built against), so the test
holds on every Debian release the kit builds on.
"""
import gzip
import os
import re
import shutil
import subprocess
import unittest
import xml.etree.ElementTree as ElementTree
from pathlib import Path

from debian_packages import PACKAGES, SOURCE, built_packages
from install_commands import run

BUILD = Path(os.environ["VISLIB_BUILD"])
PROGRAMS = [p for p in os.environ.get("VISLIB_PROGRAMS", "").split(",") if p]
VIEWERS = [p for p in ("picview", "clipview") if p in PROGRAMS]
WORK = BUILD / "tests" / "package" / "tmp"
ARCH = run(["dpkg", "--print-architecture"]).strip()
LIB = "./usr/lib/" + run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"]).strip()
LIBRARY = f"{LIB}/libvislib.so.1.0.0"

# lintian's warnings that these packages keep, and why.
ACCEPTED_WARNINGS = {
    # The packages are made for the kit's users, not uploaded to Debian's
    # archive: there is no "intent to package" bug for a first upload to close.
    "initial-upload-closes-no-bugs",
}


def setUpModule():
    global FOLDER, DEBS
    shutil.rmtree(WORK, ignore_errors=True)
    WORK.mkdir(parents=True)
    FOLDER, DEBS = built_packages(WORK / "debs")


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


def unpacked(package):
    """The package's files, unpacked into a folder of their own."""
    folder = WORK / "unpacked" / package
    if not folder.exists():
        folder.parent.mkdir(parents=True, exist_ok=True)
        run(["dpkg-deb", "-x", DEBS[package], folder])
    return folder


def member(package, path):
    """The bytes of one file of a package."""
    return (unpacked(package) / path).read_bytes()


def control_files(package):
    folder = WORK / "control" / package
    shutil.rmtree(folder, ignore_errors=True)
    folder.parent.mkdir(parents=True, exist_ok=True)
    run(["dpkg-deb", "--control", DEBS[package], folder])
    return {p.name: p.read_text() for p in folder.iterdir()}


def loaded_packages(binary):
    """The packages of this system that hold the libraries a binary loads, at
    start (its needed libraries) or on first use (the library's lazily loaded
    ones): every library name the binary holds, libvislib's own left out."""
    packages = set()
    for soname in set(re.findall(r"^lib[\w+-]+\.so\.[\d.]+$", run(["strings", "-a", binary]), re.MULTILINE)):
        if not soname.startswith("libvislib."):
            # "libopencv-core406:amd64: /usr/lib/x86_64-linux-gnu/libopencv_core.so.406"
            owner = run(["dpkg-query", "-S", f"*/{LIB[len('./usr/lib/'):]}/{soname}"])
            packages.update(line.split(":")[0] for line in owner.splitlines())
    return packages


def doc_files(package):
    return {f"./usr/share/doc/{package}/copyright": "", f"./usr/share/doc/{package}/changelog.Debian.gz": ""}


def project_version():
    return re.search(r"project\(vislib VERSION (\S+)", (SOURCE / "CMakeLists.txt").read_text()).group(1)


class PackageSet(unittest.TestCase):
    def test_three_packages_of_the_projects_version_named_as_debian_names_them(self):
        self.assertEqual(sorted(DEBS), sorted(PACKAGES))
        self.assertRegex(version(), rf"^{re.escape(project_version())}-\d+$")
        for package, deb in DEBS.items():
            with self.subTest(package=package):
                self.assertEqual(field(package, "Version"), version())
                self.assertEqual(deb.name, f"{package}_{version()}_{ARCH}.deb")
        self.assertEqual([field(p, "Section") for p in PACKAGES], ["libs", "libdevel", "graphics"])

    def test_the_library_and_its_development_files_install_beside_other_architectures(self):
        self.assertEqual([field(p, "Multi-Arch") for p in PACKAGES], ["same", "same", "no"])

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
            LIBRARY: "",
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

    def test_the_programs_package_holds_programs_manual_pages_menu_entries_metadata_and_icons(self):
        have = entries("vislib")
        wanted = [*doc_files("vislib"),
                  *[f"./usr/bin/{program}" for program in PROGRAMS],
                  *[f"./usr/share/man/man1/{program}.1.gz" for program in PROGRAMS],
                  *[f"./usr/share/applications/{viewer}.desktop" for viewer in VIEWERS],
                  *[f"./usr/share/metainfo/invalid.vislib.{viewer}.metainfo.xml" for viewer in VIEWERS],
                  *[f"./usr/share/icons/hicolor/scalable/apps/{viewer}.svg" for viewer in VIEWERS],
                  *[f"./usr/share/icons/hicolor/48x48/apps/{viewer}.png" for viewer in VIEWERS]]
        for path in wanted:
            with self.subTest(path=path):
                self.assertIn(path, have)
        self.assertEqual([p for p in have if "/lib/" in p or "/include/" in p], [])

    def test_every_package_has_a_dep5_copyright_file_and_its_changelog(self):
        for package in PACKAGES:
            with self.subTest(package=package):
                copyright = member(package, f"usr/share/doc/{package}/copyright").decode()
                self.assertTrue(copyright.startswith(
                    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
                self.assertRegex(copyright, r"\nFiles: \*\nCopyright: .+\nLicense: \S+")
                changelog = gzip.decompress(member(package, f"usr/share/doc/{package}/changelog.Debian.gz"))
                self.assertTrue(changelog.startswith(f"vislib ({version()}) ".encode()), changelog[:60])

    def test_hold_nothing_of_the_build_or_tests(self):
        for package in PACKAGES:
            strays = [p for p in entries(package)
                      if re.search(r"test|bench|fuzz|gtest|\.a$|/examples/(show_image|save_frame|play_video|threshold_video)$", p)]
            self.assertEqual(strays, [], package)


class TheLibraryAsDebianShipsLibraries(unittest.TestCase):
    def test_is_registered_by_the_ldconfig_trigger_not_by_scripts(self):
        control = control_files("libvislib1")
        self.assertIn("activate-noawait ldconfig", control["triggers"].splitlines())
        upstream = version().split("-")[0]
        self.assertEqual(control["shlibs"], f"libvislib 1 libvislib1 (>= {upstream})\n")
        for package in PACKAGES:
            scripts = {"preinst", "postinst", "prerm", "postrm"} & set(control_files(package))
            self.assertEqual(scripts, set(), f"{package} has maintainer scripts")

    def test_symbols_file_lists_exactly_what_the_library_exports(self):
        lines = control_files("libvislib1")["symbols"].splitlines()
        self.assertEqual(lines[:2], ["libvislib.so.1 libvislib1 #MINVER#", "* Build-Depends-Package: libvislib-dev"])
        # " cvLoadImage@VISLIB_1 1.0.0": each symbol with the version that brought it.
        listed = {}
        for line in lines[2:]:
            symbol, since = line.split()
            listed[symbol] = since
        self.assertEqual(set(listed.values()), {"1.0.0"})
        # objdump -T: "... g    DF .text  ... VISLIB_1    cvLoadImage"
        exported = set()
        for line in run(["objdump", "-T", unpacked("libvislib1") / LIBRARY]).splitlines():
            found = re.search(r"\s(g|w)\s.*\s(\*ABS\*|\.\w+)\s+\S+\s+(\(?VISLIB_1\)?)\s+(\S+)$", line)
            if found:
                exported.add(f"{found.group(4)}@VISLIB_1")
        self.assertEqual(set(listed), exported)

    def test_symbols_file_names_the_export_lists_functions(self):
        export_list = re.findall(r'^[ \t]+"?([^";\n]+)"?;[ \t]*/\*[ \t]*\d+ \*/', (SOURCE / "vislib/vislib.map").read_text(),
                                 re.MULTILINE)
        symbols = [line.split()[0].removesuffix("@VISLIB_1")
                   for line in control_files("libvislib1")["symbols"].splitlines()[2:]]
        demangled = run(["c++filt"], input="\n".join(symbols)).splitlines()
        self.assertEqual(set(demangled) - {"VISLIB_1"}, set(export_list))
        self.assertEqual(len(export_list), 48)


class PackageDependencies(unittest.TestCase):
    def test_the_library_depends_on_the_packages_of_the_libraries_it_loads_at_start_or_on_first_use(self):
        wanted = loaded_packages(unpacked("libvislib1") / LIBRARY)
        for module in ("core", "imgproc", "imgcodecs", "videoio"):
            self.assertIn(f"libopencv-{module}{opencv_soversion()}", wanted)
        self.assertEqual(set(names(depends("libvislib1"))), wanted)

    def test_the_development_package_depends_on_its_library_and_the_opencv_headers(self):
        major, minor = run(["pkg-config", "--modversion", "opencv4"]).strip().split(".")[:2]
        self.assertEqual(depends("libvislib-dev"),
                         [f"libvislib1 (= {version()})", f"libopencv-dev (>= {major}.{minor})"])

    def test_the_programs_depend_on_the_library_the_platform_plugins_and_the_forms_font(self):
        have = depends("vislib")
        self.assertEqual(have[:3], [f"libvislib1 (= {version()})", "qt6-qpa-plugins", "fonts-liberation"])
        loaded = set().union(*(loaded_packages(unpacked("vislib") / "usr/bin" / p) for p in PROGRAMS))
        self.assertEqual(set(names(have[3:])), loaded)

    def test_run_time_packages_need_nothing_for_building_testing_or_benchmarking(self):
        for package in ["libvislib1", "vislib"]:
            for dependency in names(depends(package)):
                with self.subTest(package=package, dependency=dependency):
                    self.assertNotRegex(dependency, r"-dev$|gtest|gmock|benchmark|gif|stb|asan|ubsan")


def opencv_soversion():
    """"406" for OpenCV 4.6, "410" for 4.10: the suffix of its library packages."""
    major, minor = run(["pkg-config", "--modversion", "opencv4"]).strip().split(".")[:2]
    return f"{major}{minor:0>2}"


class SoftwareCentreMetadata(unittest.TestCase):
    def test_each_viewer_has_valid_metadata_naming_its_menu_entry_and_screenshot(self):
        tree = unpacked("vislib")
        for viewer in VIEWERS:
            with self.subTest(viewer=viewer):
                component = ElementTree.parse(
                    tree / f"usr/share/metainfo/invalid.vislib.{viewer}.metainfo.xml").getroot()
                self.assertEqual(component.get("type"), "desktop-application")
                self.assertEqual(component.findtext("id"), f"invalid.vislib.{viewer}")
                self.assertEqual(component.findtext("name"), viewer)
                launchable = component.find("launchable")
                self.assertEqual(launchable.get("type"), "desktop-id")
                self.assertTrue((tree / "usr/share/applications" / launchable.text).is_file())
                self.assertEqual(component.findtext("provides/binary"), viewer)
                # The README's screenshot of the real program.
                image = component.findtext("screenshots/screenshot/image")
                self.assertTrue(image.endswith(f"/docs/{viewer}.png"), image)
                self.assertTrue((SOURCE / "docs" / f"{viewer}.png").is_file())
        # The installed tree as a software centre's collector reads it: each
        # metadata file with the menu entry and icon it names.
        result = subprocess.run(["appstreamcli", "validate-tree", "--no-net", tree],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


class Lintian(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The .changes file: the binary packages, their debug symbols and the build's record.
        changes = sorted(FOLDER.glob("*.changes"))
        result = subprocess.run(["lintian", "--pedantic", "--display-info", "--show-overrides", "--tag-display-limit", "0",
                                 *changes], capture_output=True, text=True)
        cls.output = result.stdout
        # "E: vislib: some-tag [detail]"
        cls.tags = re.findall(r"^([EWIPXO]): (\S+?)(?: \S+)?: (\S+)", result.stdout, re.MULTILINE)
        assert result.returncode in (0, 2), result.stderr  # 2: tags shown, none of them errors

    def test_finds_no_error_and_no_warning_but_those_explained_here(self):
        unexplained = [t for t in self.tags if t[0] == "E" or (t[0] == "W" and t[2] not in ACCEPTED_WARNINGS)]
        self.assertEqual(unexplained, [], self.output)

    def test_finds_every_hardening_feature_and_nothing_overridden(self):
        hardening = [t for t in self.tags if t[2].startswith("hardening-") or t[0] == "O"]
        self.assertEqual(hardening, [], self.output)

    def test_every_compiler_call_had_debians_hardening_flags(self):
        # lintian sees fortify only where a call needed a checked variant.
        log = FOLDER / "build" / "log"
        if not log.exists():
            self.skipTest(f"{FOLDER} has no build log")
        env = dict(os.environ, DEB_BUILD_MAINT_OPTIONS="hardening=+all")
        flags = run(["dpkg-buildflags", "--get", "CPPFLAGS"], env=env).split() + \
            run(["dpkg-buildflags", "--get", "CXXFLAGS"], env=env).split()
        wanted = [f for f in flags if f.startswith(("-D_FORTIFY_SOURCE", "-fstack-protector", "-fcf-protection"))]
        self.assertIn("-fstack-protector-strong", wanted)
        compiles = [line for line in log.read_text().splitlines() if re.search(r"/c\+\+ .* -c \S+\.cpp$", line)]
        self.assertTrue(compiles, "no compiler call in the build log")
        for flag in wanted:
            self.assertEqual([c for c in compiles if flag not in c.split()], [], flag)


if __name__ == "__main__":
    unittest.main(verbosity=2)
