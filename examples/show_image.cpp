/*
 * show_image: an image in a window, with a trackbar and a mouse callback.
 *
 *     show_image picture.gif
 *
 * The trackbar brightens the picture; a left click prints the colour of the
 * picture pixel under the mouse (the library gives positions in picture
 * pixels, also in a stretched window). The mouse callback also hears
 * CV_EVENT_WINDOW_CLOSED, the library's notice that the user closed the
 * window: without it the program would wait for a key no window can take.
 * Any key typed into the window ends the program too.
 */
#include <stdio.h>
#include <vislib.h>

static const char* kWindow = "show_image";

static IplImage* picture = 0; /* as loaded; ours to release */
static IplImage* shown = 0;   /* the picture brightened; ours to release */
static int brightness = 0;    /* added to every channel, 0..128 */
static int closed = 0;        /* set when the user closes the window */

static void on_brightness(int pos)
{
    cvAddS(picture, cvScalarAll(pos), shown, 0);
    cvShowImage(kWindow, shown);
}

static void on_mouse(int event, int x, int y, int flags, void* param)
{
    (void)flags;
    (void)param;
    if (event == CV_EVENT_WINDOW_CLOSED) {
        closed = 1;
    } else if (event == CV_EVENT_LBUTTONDOWN) {
        CvScalar bgr = cvGet2D(picture, y, x);
        printf("(%d, %d): red %.0f green %.0f blue %.0f\n", x, y, bgr.val[2], bgr.val[1],
               bgr.val[0]);
    }
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s picture\n", argv[0]);
        return 2;
    }
    picture = cvLoadImage(argv[1], CV_LOAD_IMAGE_COLOR);
    if (!picture) {
        fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    shown = cvCloneImage(picture);

    cvNamedWindow(kWindow, CV_WINDOW_AUTOSIZE);
    cvCreateTrackbar("brightness", kWindow, &brightness, 128, on_brightness);
    cvSetMouseCallback(kWindow, on_mouse, 0);
    on_brightness(brightness);

    /* cvWaitKey runs the window's events: repaints, trackbar, mouse, close. */
    while (!closed && cvWaitKey(100) < 0) {
    }

    cvDestroyWindow(kWindow);
    cvReleaseImage(&shown);
    cvReleaseImage(&picture);
    return 0;
}
