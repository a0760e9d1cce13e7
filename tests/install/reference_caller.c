/* A C program in the style of OpenCV 1.0's callers, with only its include
   line changed, built as strict C99: the core's and image processing's C
   functions and inline constructors, the old short-hands, and cvSaveImage
   with two arguments and with a parameter list.

   reference_caller_c OUT_DIR  prints what it computed and wrote. */
#include <vislib.h>

#include <stdio.h>
#include <string.h>

static long file_size(const char* path)
{
    long size;
    FILE* file = fopen(path, "rb");
    if (!file)
        return -1;
    fseek(file, 0, SEEK_END);
    size = ftell(file);
    fclose(file);
    return size;
}

int main(int argc, char** argv)
{
    char plain[1024], low[1024];
    int params[] = {CV_IMWRITE_JPEG_QUALITY, 5, 0};
    int bins = 2;
    float range[] = {0, 256};
    float* ranges[] = {range};
    IplImage* planes[3];
    IplImage *image, *grey, *binary, *merged;
    CvHistogram* hist;
    CvScalar colour = CV_RGB(10, 20, 30);
    int i;
    if (argc != 2) {
        fprintf(stderr, "usage: reference_caller_c OUT_DIR\n");
        return 2;
    }
    snprintf(plain, sizeof plain, "%s/plain.jpg", argv[1]);
    snprintf(low, sizeof low, "%s/low.jpg", argv[1]);
    printf("rgb %.0f %.0f %.0f\n", colour.val[0], colour.val[1], colour.val[2]);

    /* A gradient, left dark, right light. */
    image = cvCreateImage(cvSize(64, 32), IPL_DEPTH_8U, 3);
    for (i = 0; i < image->width; i++)
        cvRectangle(image, cvPoint(i, 0), cvPoint(i, image->height - 1),
                    cvScalarAll(i * 4), CV_FILLED, 8, 0);
    grey = cvCreateImage(cvGetSize(image), IPL_DEPTH_8U, 1);
    binary = cvCreateImage(cvGetSize(image), IPL_DEPTH_8U, 1);
    cvCvtColor(image, grey, CV_BGR2GRAY);
    cvSmooth(grey, grey, CV_MEDIAN, 3, 0, 0, 0);
    cvThreshold(grey, binary, 127, 255, CV_THRESH_BINARY);
    printf("white %d of %d\n", cvCountNonZero(binary), binary->width * binary->height);

    hist = cvCreateHist(1, &bins, CV_HIST_ARRAY, ranges, 1);
    cvCalcHist(&grey, hist, 0, NULL);
    printf("histogram %.0f %.0f\n", cvQueryHistValue_1D(hist, 0), *cvGetHistValue_1D(hist, 1));

    for (i = 0; i < 3; i++)
        planes[i] = cvCreateImage(cvGetSize(image), IPL_DEPTH_8U, 1);
    merged = cvCreateImage(cvGetSize(image), IPL_DEPTH_8U, 3);
    cvSet2D(image, 0, 10, cvScalar(1, 2, 3, 0));
    cvCvtPixToPlane(image, planes[0], planes[1], planes[2], NULL);
    cvCvtPlaneToPix(planes[2], planes[1], planes[0], NULL, merged); /* channels reversed */
    printf("planes %d %d %d\n", CV_IMAGE_ELEM(merged, uchar, 0, 30), CV_IMAGE_ELEM(merged, uchar, 0, 31),
           CV_IMAGE_ELEM(merged, uchar, 0, 32));

    printf("saved %d %d\n", cvSaveImage(plain, image), cvSaveImage(low, image, params));
    printf("low quality smaller %d\n", file_size(low) < file_size(plain));

    for (i = 0; i < 3; i++)
        cvReleaseImage(&planes[i]);
    cvReleaseImage(&merged);
    cvReleaseHist(&hist);
    cvReleaseImage(&binary);
    cvReleaseImage(&grey);
    cvReleaseImage(&image);
    return 0;
}
