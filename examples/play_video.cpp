/*
 * play_video: a video file played in a window until a key is pressed.
 *
 *     play_video clip.avi
 *
 * Frames are shown at the file's own rate: cvWaitKey waits out the time to
 * the next frame while it runs the window's events, and returns at once when
 * a key is typed into the window. Playback also ends at the end of the
 * stream and when the user closes the window (cvGetWindowHandle then knows
 * the name no more). Prints how many frames were shown.
 */
#include <stdio.h>
#include <vislib.h>

static const char* kWindow = "play_video";

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s video\n", argv[0]);
        return 2;
    }
    CvCapture* capture = cvCreateFileCapture(argv[1]);
    if (!capture) {
        fprintf(stderr, "%s: cannot open %s\n", argv[0], argv[1]);
        return 1;
    }
    double fps = cvGetCaptureProperty(capture, CV_CAP_PROP_FPS);
    int delay = fps > 0 ? (int)(1000 / fps) : 40; /* milliseconds between frames */

    cvNamedWindow(kWindow, CV_WINDOW_AUTOSIZE);
    int shown = 0;
    IplImage* frame; /* the capture's; valid until the next query */
    while ((frame = cvQueryFrame(capture)) != 0) {
        cvShowImage(kWindow, frame);
        ++shown;
        if (cvWaitKey(delay) >= 0 || !cvGetWindowHandle(kWindow)) break;
    }
    printf("%d frames shown\n", shown);

    cvDestroyWindow(kWindow);
    cvReleaseCapture(&capture);
    return 0;
}
