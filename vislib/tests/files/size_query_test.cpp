// The size query's three rules.
#include "common/error.h"
#include "test_support.h"
#include "vislib.h"

using vislib::test::RaisesCvError;

TEST(SizeQuery, ImageGivesItsRegionOfInterestWhenSet) {
    IplImage* image = cvCreateImage(cvSize(40, 50), IPL_DEPTH_8U, 3);
    CvSize whole = cvGetSizeCorrecto(image);
    EXPECT_EQ(whole.width, 40);
    EXPECT_EQ(whole.height, 50);
    // Set only after the whole size was read, so the same image shows both answers.
    cvSetImageROI(image, cvRect(3, 4, 10, 20));
    CvSize roi = cvGetSizeCorrecto(image);
    EXPECT_EQ(roi.width, 10);
    EXPECT_EQ(roi.height, 20);
    cvReleaseImage(&image);
}

// cvCreateMat takes rows first, while CvSize holds width first: 7 rows by 9 columns must give 9x7.
TEST(SizeQuery, MatrixGivesColumnsAndRows) {
    CvMat* mat = cvCreateMat(7, 9, CV_8UC1);
    CvSize size = cvGetSizeCorrecto(mat);
    EXPECT_EQ(size.width, 9);
    EXPECT_EQ(size.height, 7);
    cvReleaseMat(&mat);
}

TEST(SizeQuery, NullAndEmptyMatrixRaiseBadArgument) {
    CvMat empty = cvMat(0, 5, CV_8UC1, nullptr);
    // Zeroed memory carries neither header's type mark. At 64 ints it is larger than either
    // header, so reading the fields stays in bounds.
    int bytes[64] = {};
    for (const CvArr* arr : {static_cast<const CvArr*>(nullptr), static_cast<const CvArr*>(&empty),
                             static_cast<const CvArr*>(bytes)}) {
        EXPECT_TRUE(RaisesCvError([&] { cvGetSizeCorrecto(arr); }, -5, "cvGetSizeCorrecto",
                                  "Array should be CvMat or IplImage"));
    }
}
