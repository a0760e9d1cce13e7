"""Playback rate of clipview's real loop against the bare decode of the same
file, measured in one run on one virtual display.

The file is a 640 x 480 Motion JPEG AVI. Three loops read it to its end:
- decode: cvCreateFileCapture, cvQueryFrame until null, cvReleaseCapture;
- decode + wait: the same with cvWaitKey(1) before each query while an
  image window is open, i.e. the loop's own steps less the copy and show;
- clipview: the real program under Xvfb and openbox, the file chosen in its
  dialog as a user would; once with "Entrada" at the size it opens with
  (the frames stretched to it), once sized to the frames (pixel for pixel).
The first two call the built library through ctypes. clipview is timed from
the moment it opens the file to the moment it closes it (its open files are
polled in /proc), which is exactly its loop from first to last query.

Printed: frames per second of each, clipview's rate over the bare decode
rate, and the loop's cost per frame beyond decoding and the wait (clipview
less decode + wait). Usage: bench/clipview_bench.py [build-dir]"""
import ctypes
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

FRAMES, WIDTH, HEIGHT = 600, 640, 480
RUNS = 5
VIDEO_INPUT, ABRIR_VIDEO = (48, 136), (96, 28)  # in the form's client area


def make_video(path, frames):
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                    f"testsrc=size={WIDTH}x{HEIGHT}:rate=30", "-frames:v", str(frames),
                    "-c:v", "mjpeg", "-q:v", "3", path], check=True)


def library():
    lib = ctypes.CDLL(os.path.join(BUILD, "vislib", "libvislib.so.1"))
    lib.cvCreateFileCapture.restype = ctypes.c_void_p
    lib.cvCreateFileCapture.argtypes = [ctypes.c_char_p]
    lib.cvQueryFrame.restype = ctypes.c_void_p
    lib.cvQueryFrame.argtypes = [ctypes.c_void_p]
    lib.cvReleaseCapture.argtypes = [ctypes.POINTER(ctypes.c_void_p)]
    lib.cvNamedWindow.argtypes = [ctypes.c_char_p, ctypes.c_int]
    lib.cvWaitKey.argtypes = [ctypes.c_int]
    lib.cvDestroyAllWindows.argtypes = []
    return lib


def read_through(lib, path, wait):
    """Seconds to open the file, query every frame and release it."""
    start = time.perf_counter()
    capture = ctypes.c_void_p(lib.cvCreateFileCapture(path.encode()))
    frames = 0
    while (not wait or lib.cvWaitKey(1) == -1) and lib.cvQueryFrame(capture):
        frames += 1
    lib.cvReleaseCapture(ctypes.byref(capture))
    seconds = time.perf_counter() - start
    if frames != FRAMES:
        raise RuntimeError(f"read {frames} frames, want {FRAMES}")
    return seconds


def holds_open(pid, path):
    try:
        fds = os.listdir(f"/proc/{pid}/fd")
    except FileNotFoundError:
        return False
    for fd in fds:
        try:
            if os.readlink(f"/proc/{pid}/fd/{fd}") == path:
                return True
        except OSError:
            pass
    return False


def choose(x, form, path):
    """Types the path and presses Enter, then returns at once: the timing of
    play_through starts right after."""
    x.click(form, *ABRIR_VIDEO)
    dialog = x.wait_window("Open")
    x.type(path, window=dialog)
    x.key("Return")


def play_through(x, form, pid, path):
    """Seconds clipview holds the file open while it plays it to its end."""
    choose(x, form, path)
    deadline = time.monotonic() + 30
    while not holds_open(pid, path):
        if time.monotonic() > deadline:
            raise TimeoutError(f"clipview did not open {path}")
        time.sleep(0.0005)
    start = time.perf_counter()
    while holds_open(pid, path):
        time.sleep(0.001)
    return time.perf_counter() - start


def per_frame_ms(seconds):
    return seconds / FRAMES * 1000


def main():
    with tempfile.TemporaryDirectory(prefix="clipview-bench-") as folder, XSession() as x:
        video = os.path.join(folder, "testsrc.avi")
        short = os.path.join(folder, "short.avi")
        make_video(video, FRAMES)
        make_video(short, 30)
        os.environ.update(x.env)

        clipview = x.start(program("clipview"))
        form = x.wait_window("Ver vídeo...")
        x.click(form, *VIDEO_INPUT)
        # A first short playback makes "Entrada".
        choose(x, form, short)
        entrada = x.wait_window("Entrada")
        time.sleep(0.5)
        sizes = (tuple(x.client_geometry(entrada)[2:]), (WIDTH, HEIGHT))

        lib = library()
        lib.cvNamedWindow(b"wait", 0)
        # Rounds of every loop in turn, so that a change in the machine's load
        # falls on all of them alike.
        decoded, waited, played = [], [], {size: [] for size in sizes}
        for _ in range(RUNS):
            decoded.append(read_through(lib, video, wait=False))
            waited.append(read_through(lib, video, wait=True))
            for size in sizes:
                x.xdotool("windowsize", "--sync", entrada, *size)
                time.sleep(0.3)
                played[size].append(play_through(x, form, clipview.pid, video))
        lib.cvDestroyAllWindows()

    decode, decode_wait = statistics.median(decoded), statistics.median(waited)
    print(f"{FRAMES} frames {WIDTH} x {HEIGHT} MJPEG, median of {RUNS} runs")
    rows = [("decode", decode), ("decode + cvWaitKey(1)", decode_wait)]
    rows += [(f"clipview, Entrada {w} x {h}", statistics.median(runs)) for (w, h), runs in played.items()]
    for name, seconds in rows:
        print(f"  {name:28s} {FRAMES / seconds:8.1f} frames/s  {per_frame_ms(seconds):6.3f} ms/frame")
    print(f"  wait per frame (in a loop)   {per_frame_ms(decode_wait - decode):6.3f} ms")
    for (w, h), runs in played.items():
        play = statistics.median(runs)
        print(f"  Entrada {w} x {h}: clipview rate / decode rate {decode / play:5.3f}; "
              f"loop cost beyond decode and wait {per_frame_ms(play - decode_wait):6.3f} ms/frame (goal <= 1)")


if __name__ == "__main__":
    main()
