/* A program in the style of the reference release's callers, with only its
   include line changed: every short-hand of the old headers, and the core's
   C-type constructors. The file and capture part runs; the window part is
   only built (run with no arguments it would wait for a key).

   reference_caller VIDEO OUT_DIR  prints what it read and wrote. */
#include <vislib.h>

#include <stdio.h>
#include <string.h>

static int hook(void* window, int type, void* event, int* was_processed) {
    (void)window; (void)type; (void)event; (void)was_processed;
    return 0;
}

static void on_trackbar(int pos) { (void)pos; }

/* Built, never run. */
void use_windows(IplImage* image) {
    int level = 0;
    cvvInitSystem(0, 0);
    cvvNamedWindow("caller", HG_AUTOSIZE);
    cvvCreateTrackbar("level", "caller", &level, 255, on_trackbar);
    cvvShowImage("caller", image);
    cvvResizeWindow("caller", 200, 100);
    set_preprocess_func(hook);
    set_postprocess_func(hook);
    cvvWaitKeyEx("caller", 10);
    cvvWaitKey("caller");
    cvvDestroyWindow("caller");
}

static int count_frames(const char* path) {
    CvCapture* capture = cvCaptureFromFile(path);
    int frames = 0;
    if (!capture) return -1;
    while (cvQueryFrame(capture)) frames++;
    cvReleaseCapture(&capture);
    return frames;
}

static void report_pixel(const char* what, IplImage* image) {
    const unsigned char* p = (const unsigned char*)image->imageData;
    printf("%s %d %d %d\n", what, p[0], p[1], p[2]);
}

int main(int argc, char** argv) {
    char copy_path[1024], video_path[1024];
    if (argc != 3) {
        fprintf(stderr, "usage: reference_caller VIDEO OUT_DIR\n");
        return 2;
    }
    snprintf(copy_path, sizeof copy_path, "%s/copy.png", argv[2]);
    snprintf(video_path, sizeof video_path, "%s/copy.avi", argv[2]);
    cvAddSearchPath(argv[2]);
    cvvAddSearchPath(argv[2]);

    /* The core's C types built the C++ way. */
    CvSize size = CvSize(8, 6);
    CvPoint corner = CvPoint(2, 1);
    CvScalar want = CvScalar(30, 20, 10, 0);
    CvScalar colour = CV_RGB(10, 20, 30);
    printf("rgb %s\n", memcmp(&want, &colour, sizeof want) == 0 ? "bgr" : "wrong");

    IplImage* image = cvCreateImage(size, IPL_DEPTH_8U, 3);
    IplImage* copy = cvCreateImage(size, IPL_DEPTH_8U, 3);
    IplImage* grey = cvCreateImage(size, IPL_DEPTH_8U, 1);
    cvSet(image, CV_RGB(10, 20, 30), 0);
    cvZero(copy);
    cvCopyImage(image, copy);
    report_pixel("copy", copy);
    cvvSaveImage(copy_path, copy);
    IplImage* loaded = cvvLoadImage(copy_path);
    if (!loaded) {
        fprintf(stderr, "cannot read %s\n", copy_path);
        return 1;
    }
    report_pixel("loaded", loaded);
    cvvConvertImage(loaded, grey, 0);
    printf("grey %d at %d,%d\n", ((unsigned char*)grey->imageData)[0], corner.x, corner.y);

    CvCapture* camera = cvCaptureFromCAM(63);
    printf("camera %s\n", camera ? "open" : "none");
    cvReleaseCapture(&camera);

    CvCapture* capture = cvCaptureFromAVI(argv[1]);
    if (!capture) {
        fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    IplImage* frame = cvQueryFrame(capture);
    CvVideoWriter* writer = cvCreateAVIWriter(video_path, CV_FOURCC('M', 'J', 'P', 'G'), 25,
                                              cvSize(frame->width, frame->height), 1);
    int written = 0;
    for (; frame; frame = cvQueryFrame(capture)) written += cvWriteToAVI(writer, frame);
    cvReleaseVideoWriter(&writer);
    cvReleaseCapture(&capture);
    printf("frames %d written %d read back %d\n", count_frames(argv[1]), written, count_frames(video_path));

    cvReleaseImage(&loaded);
    cvReleaseImage(&grey);
    cvReleaseImage(&copy);
    cvReleaseImage(&image);
    return 0;
}
