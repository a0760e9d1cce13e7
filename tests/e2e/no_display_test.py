"""The programs started where no display can be opened (a service, a shell
over ssh without X forwarding, a container): no DISPLAY, no WAYLAND_DISPLAY,
no platform chosen, or a DISPLAY naming no server. Each ends at once with a
failure status and the kit's own message, not through Qt's abort; a picture
named on the command line changes nothing. A display named by Qt's own
-display option is one that can be opened."""
import os
import subprocess
import tempfile
import unittest

from xsession import XSession, program

PROGRAMS = ("picview", "clipview", "blankform")
MESSAGE = "no display could be opened"


class NoDisplay(unittest.TestCase):
    def run_program(self, name, *arguments, **env):
        runtime = tempfile.TemporaryDirectory(prefix="no-display-")  # no compositor's socket in it
        self.addCleanup(runtime.cleanup)
        environment = {key: value for key, value in os.environ.items()
                       if key not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM")}
        environment.update(XDG_RUNTIME_DIR=runtime.name, **env)
        return subprocess.run([program(name), *arguments], env=environment, capture_output=True, text=True,
                              timeout=30)

    def test_each_program_says_no_display_could_be_opened_and_fails(self):
        cases = [("nothing set", (), {}),
                 ("a DISPLAY naming no server", (), {"DISPLAY": ":59998"}),
                 ("a platform chosen that cannot connect", (), {"QT_QPA_PLATFORM": "xcb"}),
                 ("a file to open", ("picture.png",), {})]
        for name in PROGRAMS:
            for label, arguments, env in cases:
                with self.subTest(program=name, case=label):
                    result = self.run_program(name, *arguments, **env)
                    self.assertEqual(result.returncode, 1, result.stderr)
                    self.assertEqual(result.stderr.strip().splitlines(),
                                     [f"{name}: {MESSAGE}: neither an X server (DISPLAY) nor a Wayland compositor "
                                      "(WAYLAND_DISPLAY) answers"])
                    self.assertEqual(result.stdout, "")

    def test_a_display_named_by_qts_option_is_opened_without_display_set(self):
        x = XSession()
        self.addCleanup(x.close)
        process = x.start(program("blankform"), "-display", x.display, env={"DISPLAY": ""})
        self.addCleanup(process.stdout.close)
        self.addCleanup(process.stderr.close)
        x.close_window(x.wait_window("Form1"))
        self.assertEqual(process.wait(timeout=10), 0, process.stderr.read())


if __name__ == "__main__":
    unittest.main()
