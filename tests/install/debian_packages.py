"""The kit's Debian packages as the source package in debian/ builds them
(packaging/build-packages, which runs dpkg-buildpackage on a copy of the
tree): the folder given in VISLIB_DEBS, or one built here."""
import os
from pathlib import Path

from install_commands import run

SOURCE = Path(__file__).resolve().parents[2]
PACKAGES = ["libvislib1", "libvislib-dev", "vislib"]


def built_packages(folder, jobs=4):
    """The folder the packages are in and {package name: .deb}, the debug
    symbol packages left out."""
    given = os.environ.get("VISLIB_DEBS")
    if given:
        folder = Path(given)
    else:
        run([SOURCE / "packaging" / "build-packages", folder, jobs], timeout=1800)
    debs = {}
    for deb in Path(folder).glob("*.deb"):
        name = run(["dpkg-deb", "-f", deb, "Package"]).strip()
        if not name.endswith("-dbgsym"):
            debs[name] = deb
    return Path(folder), debs
