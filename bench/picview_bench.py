"""Time to picture: `picview FILE` until its picture is painted in "Imagen",
against `feh -g 320x320 FILE` until feh's window shows it, and against the
least a Qt program does to show a picture (bench/minimal_qt_viewer.cpp, the
floor of any viewer built on Qt), all started on one virtual display (Xvfb
with openbox), rounds interleaved.

The pictures are made here by ffmpeg: a 4000 x 3000 JPEG (12 Mpx) and a
1632 x 1224 GIF (2 Mpx) of a reddish, noisy photograph-like surface. A
program's time runs from its start to the first look at its window that
finds the middle of the window in the picture's colour; the window is
looked for among the window manager's clients and read through the X server
directly, every millisecond.

Printed per file: each program's best and median time, the ratio of feh's
best time to picview's (goal >= 1.0), and the minimal Qt viewer's. Usage: bench/picview_bench.py [build-dir]"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no caches left in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
os.environ["VISLIB_BUILD"] = BUILD
from xsession import XSession, program  # noqa: E402

ROUNDS = 9
TIMEOUT = 20  # seconds a program may take to show its picture
PICTURES = {"12-Mpx JPEG": ("picture.jpg", 4000, 3000), "2-Mpx GIF": ("picture.gif", 1632, 1224)}


def make_picture(path, width, height):
    source = f"color=c=0xD04020:s={width}x{height},noise=alls=12:allf=t"
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", source, "-frames:v", "1",
                    "-q:v", "3", path], check=True)


def in_picture(pixel):
    red, green, blue = pixel
    return red > 150 and green < 120 and blue < 100


def picture_shown(session, is_window):
    """True once a viewable window that is_window(title) accepts shows the
    picture's colour in the middle of its client area."""
    xconn = session.xconn
    for window in xconn.managed_windows():
        if not is_window(xconn.title(window)):
            continue
        geometry = xconn.geometry(window)
        if geometry is None or geometry[2] < 8 or geometry[3] < 8:
            continue
        x, y, width, height = geometry
        try:
            image = xconn.screen_image((x + width // 2 - 2, y + height // 2 - 2, 4, 4))
        except AssertionError:
            continue  # gone meanwhile
        if all(in_picture(image.getpixel((i, j))) for i in range(4) for j in range(4)):
            return True
    return False


def time_to_picture(session, command, is_window):
    start = time.perf_counter()
    process = subprocess.Popen(command, env=session.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while not picture_shown(session, is_window):
            if time.perf_counter() - start > TIMEOUT:
                raise RuntimeError(f"{command} showed no picture within {TIMEOUT} s")
            if process.poll() is not None:
                raise RuntimeError(f"{command} ended with {process.returncode} before showing its picture")
            time.sleep(0.001)
        return time.perf_counter() - start
    finally:
        process.kill()
        process.wait()
        while picture_shown(session, is_window):  # the window gone before the next round
            time.sleep(0.005)


def main():
    picview = str(program("picview"))
    with tempfile.TemporaryDirectory(prefix="vislib-picview-bench-") as folder, XSession() as session:
        for label, (name, width, height) in PICTURES.items():
            path = os.path.join(folder, name)
            make_picture(path, width, height)
            peers = {
                "picview": ([picview, path], lambda title: title == "Imagen"),
                "feh": (["feh", "-g", "320x320", path], lambda title: title.startswith("feh")),
                "Qt floor": ([os.path.join(BUILD, "bench", "minimal_qt_viewer"), path],
                             lambda title: title == "minimal Qt viewer"),
            }
            times = {peer: [] for peer in peers}
            order = list(peers)
            for _ in range(ROUNDS):
                for peer in order:
                    command, is_window = peers[peer]
                    times[peer].append(time_to_picture(session, command, is_window))
                order.reverse()
            for peer, seconds in times.items():
                print(f"{label:12} {peer:8} best {min(seconds) * 1e3:6.1f} ms  median "
                      f"{statistics.median(seconds) * 1e3:6.1f} ms")
            for peer, goal in (("feh", "  (goal >= 1.0)"), ("Qt floor", "")):
                print(f"ratio {label} {peer} / picview time to picture   "
                      f"{min(times[peer]) / min(times['picview']):.3f}{goal}")


if __name__ == "__main__":
    main()
