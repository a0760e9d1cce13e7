"""The Debian packages installed on this machine, used as installed_kit.py
describes, with commands run here and files in AUTOPKGTEST_TMP (a temporary
folder without it). Run by the autopkgtests in debian/tests; name test classes
to run some only."""
import os
import tempfile
import unittest

import installed_kit

HERE = installed_kit.System(os.environ.get("AUTOPKGTEST_TMP") or tempfile.mkdtemp(prefix="vislib-installed-"))


def setUpModule():
    HERE.make_kit_files()


class Installed(installed_kit.Installed):
    system = HERE


class BuildingAgainstTheLibrary(installed_kit.BuildingAgainstTheLibrary):
    system = HERE


class PicView(installed_kit.PicViewInstalled):
    system = HERE


class ClipView(installed_kit.ClipViewInstalled):
    system = HERE


if __name__ == "__main__":
    unittest.main(verbosity=2)
