"""What the install tests share: running a command, and the video file the
installed programs are tried on."""
import subprocess

HALVES_SIZE = (160, 120)


def run(args, timeout=600, text=True, **kwargs):
    """Runs a command and gives its standard output; on failure the test fails
    with the command, its status and the end of its output."""
    result = subprocess.run([str(a) for a in args], capture_output=True, text=text, timeout=timeout, **kwargs)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(map(str, args))} exited {result.returncode}\n"
                             f"{result.stdout[-4000:]}\n{result.stderr[-4000:]}")
    return result.stdout


def make_halves_video(path, frames):
    """A Motion-JPEG AVI of HALVES_SIZE, top half white, bottom half red: shows
    both the row order and the channel order."""
    width, height = HALVES_SIZE
    run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
         f"color=c=red:s={width}x{height}:r=25:d=1,"
         f"drawbox=x=0:y=0:w={width}:h={height // 2}:color=white:t=fill",
         "-frames:v", frames, "-c:v", "mjpeg", "-q:v", 2, "-pix_fmt", "yuvj420p", path])
