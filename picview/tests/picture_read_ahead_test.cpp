// The picture read ahead is the one cvLoadImage gives, and only for the
// name it was read from.
#include "picture_read_ahead.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class PictureReadAheadTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder_);
        IplImage* picture = cvCreateImage(cvSize(37, 21), IPL_DEPTH_8U, 3);
        for (int y = 0; y < picture->height; ++y)
            for (int x = 0; x < picture->width * 3; ++x)
                picture->imageData[y * picture->widthStep + x] = static_cast<char>(x * 7 + y * 13);
        ASSERT_TRUE(cvSaveImage(path_.c_str(), picture));
        cvReleaseImage(&picture);
    }
    void TearDown() override { fs::remove_all(folder_); }

    const fs::path folder_ = fs::temp_directory_path() / ("picview-read-ahead-" + std::to_string(::getpid()));
    const std::string path_ = (folder_ / "picture.png").string();
};

TEST_F(PictureReadAheadTest, GivesWhatCvLoadImageGivesForTheSameNameOnce) {
    PictureReadAhead readAhead(path_);
    IplImage* early = readAhead.Take(path_);
    ASSERT_NE(early, nullptr);
    IplImage* loaded = cvLoadImage(path_.c_str(), 1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(early->width, loaded->width);
    EXPECT_EQ(early->height, loaded->height);
    EXPECT_EQ(early->nChannels, loaded->nChannels);
    EXPECT_EQ(early->origin, loaded->origin);
    ASSERT_EQ(early->widthStep, loaded->widthStep);
    for (int y = 0; y < early->height; ++y)  // the rows' padding is no pixel
        ASSERT_EQ(std::memcmp(early->imageData + y * early->widthStep, loaded->imageData + y * loaded->widthStep,
                              early->width * 3), 0) << "row " << y;
    cvReleaseImage(&loaded);
    cvReleaseImage(&early);
    EXPECT_EQ(readAhead.Take(path_), nullptr);
}

// Null means "load it yourself": for another name (Qt's options were still
// among the arguments), a file that cannot be read, or no name at all. A
// picture never taken is released with the read-ahead.
TEST_F(PictureReadAheadTest, GivesNothingButForTheNameItRead) {
    const std::string missing = (folder_ / "missing.png").string();
    struct Case {
        std::string readName, takenName;
    };
    for (const Case& c : {Case{path_, (folder_ / "other.png").string()}, Case{"-platform", path_},
                          Case{missing, missing}, Case{"", ""}}) {
        PictureReadAhead readAhead(c.readName);
        EXPECT_EQ(readAhead.Take(c.takenName), nullptr) << c.readName << " taken as " << c.takenName;
    }
    PictureReadAhead neverTaken(path_);
}

}  // namespace
