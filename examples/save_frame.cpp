/*
 * save_frame: one frame of a video file saved as a GIF and as a JPEG.
 *
 *     save_frame clip.avi frame.gif frame.jpg quality [frame-number]
 *
 * A captured frame belongs to its capture (never released by the caller) and
 * is valid until the next query; its rows are stored bottom-up (origin 1),
 * and cvSaveImage writes it upright all the same. The writer is chosen by the
 * file name's extension: ".gif" goes to the library's GIF writer.
 * cvSetJpegQuality sets the quality of every later JPEG save.
 */
#include <stdio.h>
#include <stdlib.h>
#include <vislib.h>

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 6) {
        fprintf(stderr, "usage: %s video frame.gif frame.jpg quality [frame-number]\n", argv[0]);
        return 2;
    }
    int quality = atoi(argv[4]);
    int wanted = argc == 6 ? atoi(argv[5]) : 0;

    CvCapture* capture = cvCreateFileCapture(argv[1]);
    if (!capture) {
        fprintf(stderr, "%s: cannot open %s\n", argv[0], argv[1]);
        return 1;
    }
    IplImage* frame = 0;
    for (int i = 0; i <= wanted; ++i) {
        frame = cvQueryFrame(capture);
        if (!frame) break;
    }
    if (!frame) {
        fprintf(stderr, "%s: %s has no frame %d\n", argv[0], argv[1], wanted);
        cvReleaseCapture(&capture);
        return 1;
    }

    int saved = cvSaveImage(argv[2], frame);
    cvSetJpegQuality(quality);
    saved = cvSaveImage(argv[3], frame) && saved;
    CvSize size = cvGetSizeCorrecto(frame);
    printf("frame %d, %d x %d, saved %s\n", wanted, size.width, size.height,
           saved ? "both" : "not both");

    cvReleaseCapture(&capture);
    return saved ? 0 : 1;
}
