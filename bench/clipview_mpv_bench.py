"""clipview's playback loop against mpv's, per frame of a 1080p H.264 file,
both on one virtual display (Xvfb with openbox) in a 320 x 320 window.

clipview is started with the file (its own start-up not counted: it is timed
from the moment it opens the file to the moment it closes it, its open files
polled in /proc); its window "Entrada" opens 320 x 320 from the window store
the session is given. Its cost per frame is the loop's time per frame less
the 1 ms that each cvWaitKey(1) waits by design. mpv plays the same file with
`--untimed --vo=x11 --geometry=320x320` (no audio); its time per frame is
the difference between a long and a short file over the difference in frames,
so that its start-up falls out. Rounds interleaved.

Printed: each program's best time per frame and the ratio of mpv's to
clipview's loop beyond its wait (goal >= 1.0).
Usage: bench/clipview_mpv_bench.py [build-dir]"""
import os
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no caches left in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
os.environ["VISLIB_BUILD"] = BUILD
from xsession import XSession, program  # noqa: E402
from clipview_bench import holds_open  # noqa: E402

LONG, SHORT = 300, 60  # frames
ROUNDS = 5
WAIT_MS = 1.0  # clipview's cvWaitKey(1) per frame


def make_video(path, frames):
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                    "testsrc2=size=1920x1080:rate=30", "-frames:v", str(frames), "-c:v", "libx264",
                    "-preset", "veryfast", "-pix_fmt", "yuv420p", path], check=True)


def clipview_seconds(session, path):
    """Seconds clipview holds the file open while it plays it to its end."""
    process = session.start(program("clipview"), path)
    deadline = time.monotonic() + 30
    while not holds_open(process.pid, path):
        if time.monotonic() > deadline or process.poll() is not None:
            raise RuntimeError(f"clipview did not open {path}")
        time.sleep(0.0005)
    start = time.perf_counter()
    while holds_open(process.pid, path):
        time.sleep(0.001)
    seconds = time.perf_counter() - start
    process.kill()
    process.wait()
    return seconds


def mpv_seconds(session, path):
    start = time.perf_counter()
    subprocess.run(["mpv", "--untimed", "--vo=x11", "--geometry=320x320", "--no-audio", "--really-quiet",
                    "--no-config", "--force-window=no", path], env=session.env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def seed_window_store(session):
    folder = os.path.join(session.config_home, "OpenCV")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "HighGUI.conf"), "w") as store:
        store.write("[Windows]\nEntrada\\Left=600\nEntrada\\Top=100\nEntrada\\Width=320\n"
                    "Entrada\\Height=320\nEntrada\\Order=1\n")


def main():
    with tempfile.TemporaryDirectory(prefix="vislib-clipview-mpv-") as folder, XSession() as session:
        long_path, short_path = os.path.join(folder, "long.mp4"), os.path.join(folder, "short.mp4")
        make_video(long_path, LONG)
        make_video(short_path, SHORT)
        clipview_ms, mpv_ms = [], []
        for round_ in range(ROUNDS):
            runs = [lambda: clipview_ms.append(clipview_seconds(session, long_path) / LONG * 1e3 - WAIT_MS),
                    lambda: mpv_ms.append((mpv_seconds(session, long_path) - mpv_seconds(session, short_path))
                                          / (LONG - SHORT) * 1e3)]
            if round_ % 2:
                runs.reverse()
            for run in runs:
                seed_window_store(session)
                run()
        print(f"1920 x 1080 H.264, {LONG} frames, best of {ROUNDS} rounds")
        print(f"  clipview loop beyond its 1 ms wait  {min(clipview_ms):6.3f} ms/frame")
        print(f"  mpv --untimed --vo=x11              {min(mpv_ms):6.3f} ms/frame")
        print(f"ratio mpv / clipview per frame         {min(mpv_ms) / min(clipview_ms):.3f}  (goal >= 1.0)")


if __name__ == "__main__":
    main()
