/*
 * threshold_video: a video thresholded frame by frame, shown and written, in C.
 *
 *     threshold_video clip.avi out.avi     (or a camera number: threshold_video 0 out.avi)
 *
 *     cc -std=c99 threshold_video.c -o threshold_video $(pkg-config --cflags --libs vislib)
 *
 * Each frame is turned grey (cvCvtColor), smoothed (cvSmooth) and cut at the
 * trackbar's level (cvThreshold): black below, white above. The result is
 * shown in a window and written to a Motion-JPEG file at the source's rate.
 * A left click prints the grey level under the mouse. Playback ends at the
 * end of the stream, when a key is typed into the window, or when the user
 * closes it (the library's CV_EVENT_WINDOW_CLOSED notice). Prints how many
 * frames were shown and written.
 */
#include <stdio.h>
#include <stdlib.h>
#include <vislib.h>

static const char* kWindow = "threshold_video";

static IplImage* grey = 0; /* the frame thresholded; ours to release */
static int level = 128;    /* the trackbar's threshold, 0..255 */
static int closed = 0;     /* set when the user closes the window */

static void on_level(int pos)
{
    printf("level %d\n", pos);
}

static void on_mouse(int event, int x, int y, int flags, void* param)
{
    (void)flags;
    (void)param;
    if (event == CV_EVENT_WINDOW_CLOSED)
        closed = 1;
    else if (event == CV_EVENT_LBUTTONDOWN && grey)
        printf("(%d, %d): %d\n", x, y, (int)cvGetReal2D(grey, y, x));
}

static CvCapture* open_source(const char* source)
{
    char* end = 0;
    long camera = strtol(source, &end, 10);
    if (*source && !*end)
        return cvCaptureFromCAM((int)camera);
    return cvCaptureFromFile(source);
}

int main(int argc, char** argv)
{
    CvCapture* capture;
    CvVideoWriter* writer = 0;
    IplImage* smoothed = 0;
    IplImage* colour = 0;
    double fps;
    int shown = 0, written = 0;

    if (argc != 3) {
        fprintf(stderr, "usage: %s video-or-camera out.avi\n", argv[0]);
        return 2;
    }
    capture = open_source(argv[1]);
    if (!capture) {
        fprintf(stderr, "%s: cannot open %s\n", argv[0], argv[1]);
        return 1;
    }
    fps = cvGetCaptureProperty(capture, CV_CAP_PROP_FPS);
    if (fps <= 0)
        fps = 25;

    cvNamedWindow(kWindow, CV_WINDOW_AUTOSIZE);
    cvCreateTrackbar("level", kWindow, &level, 255, on_level);
    cvSetMouseCallback(kWindow, on_mouse, 0);

    for (;;) {
        /* The frame belongs to the capture and is valid until the next query. */
        IplImage* frame = cvQueryFrame(capture);
        if (!frame || closed)
            break;
        if (!grey) {
            CvSize size = cvGetSize(frame);
            grey = cvCreateImage(size, IPL_DEPTH_8U, 1);
            smoothed = cvCreateImage(size, IPL_DEPTH_8U, 1);
            colour = cvCreateImage(size, IPL_DEPTH_8U, 3);
            writer = cvCreateVideoWriter(argv[2], CV_FOURCC('M', 'J', 'P', 'G'), fps, size, 1);
            if (!writer) {
                fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
                break;
            }
        }
        /* Frames are stored bottom-up; the images made from them say so too,
           so the window and the writer show them upright. */
        grey->origin = smoothed->origin = colour->origin = frame->origin;
        cvCvtColor(frame, smoothed, CV_BGR2GRAY);
        cvSmooth(smoothed, smoothed, CV_GAUSSIAN, 5, 5, 0, 0);
        cvThreshold(smoothed, grey, level, 255, CV_THRESH_BINARY);
        cvCvtColor(grey, colour, CV_GRAY2BGR);

        cvShowImage(kWindow, grey);
        ++shown;
        written += cvWriteFrame(writer, colour);
        /* cvWaitKey runs the window's events: repaints, trackbar, mouse, close. */
        if (cvWaitKey((int)(1000 / fps)) >= 0)
            break;
    }

    printf("%d frames shown, %d written\n", shown, written);
    cvReleaseVideoWriter(&writer); /* finishes the file */
    cvReleaseCapture(&capture);
    cvReleaseImage(&colour);
    cvReleaseImage(&smoothed);
    cvReleaseImage(&grey);
    cvDestroyWindow(kWindow);
    return shown > 0 && written == shown ? 0 : 1;
}
