// CvvImage's members that need no paint target.
#include "image_fixtures.h"
#include "test_support.h"
#include "vislib.h"

namespace vislib::test {
namespace {

// Each test starts with the same 37 x 23 gradient twice, as a PPM file in its own folder and as an
// image in memory, so loaded and copied pixels can be compared with GradientBgr() exactly.
class CvvImageFiles : public ::testing::Test {
protected:
    void SetUp() override { WritePnm(folder.file("colour.ppm"), GradientBgr()); }

    TempDir folder;
    ImageHolder source = ImageOf(GradientBgr());
};

TEST_F(CvvImageFiles, CreateKeepsTheHeldImageOnlyForTheSameSizeAndFormat) {
    CvvImage holder;
    EXPECT_EQ(holder.GetImage(), nullptr);
    EXPECT_EQ(holder.Width(), 0);
    ASSERT_TRUE(holder.Create(20, 10, 24));
    IplImage* first = holder.GetImage();
    EXPECT_EQ(holder.Bpp(), 24);
    EXPECT_EQ(first->origin, 0);
    // Only the origin differs from the held image, so the same image must stay, with its origin
    // field changed in place. The pointer in first is not read again once a later Create asks for
    // another format.
    ASSERT_TRUE(holder.Create(20, 10, 24, 1));
    EXPECT_EQ(holder.GetImage(), first);
    EXPECT_EQ(first->origin, 1);
    ASSERT_TRUE(holder.Create(20, 10, 32));
    EXPECT_EQ(holder.Bpp(), 32);
    ASSERT_TRUE(holder.Create(21, 10, 32));
    EXPECT_EQ(holder.Width(), 21);
    ASSERT_TRUE(holder.Create(21, 10, 8));
    EXPECT_EQ(holder.GetImage()->nChannels, 1);
    IplImage* held = holder.GetImage();
    // Each row has one unusable argument: 16 bits, zero width, negative height, origin 2. Create
    // must refuse before it touches the held 21 x 10 image.
    for (auto [width, height, bits, origin] : {std::tuple{21, 10, 16, 0}, {0, 10, 8, 0}, {21, -1, 8, 0}, {21, 10, 8, 2}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + ", " + std::to_string(bits) + " bits");
        EXPECT_FALSE(holder.Create(width, height, bits, origin));
        EXPECT_EQ(holder.GetImage(), held);
    }
    holder.Destroy();
    EXPECT_EQ(holder.GetImage(), nullptr);
}

TEST_F(CvvImageFiles, LoadAndLoadRectKeepTheRequestedPart) {
    CvvImage holder;
    ASSERT_TRUE(holder.Load(folder.file("colour.ppm").c_str(), 0));
    EXPECT_EQ(holder.GetImage()->nChannels, 1);
    EXPECT_FALSE(holder.Load(folder.file("missing.ppm").c_str()));
    EXPECT_EQ(holder.Width(), 37);  // a failed load keeps the held image

    const cv::Mat colour = GradientBgr();
    const struct {
        const char* name;
        CvRect rect;
        // The part that should be left after clipping to 37 x 23. For "clipped", columns 30 to 49
        // end at 37, which leaves 7, and rows -2 to 3 start at 0, which leaves 4.
        cv::Rect want;
    } rows[] = {
        {"inside", cvRect(3, 4, 10, 5), cv::Rect(3, 4, 10, 5)},
        {"clipped", cvRect(30, -2, 20, 6), cv::Rect(30, 0, 7, 4)},
        {"empty keeps all", cvRect(3, 4, 0, 0), cv::Rect(0, 0, 37, 23)},
    };
    // A row's ASSERT ends that row only: every row is reported.
    const auto checkRow = [&](const auto& row) {
        ASSERT_TRUE(holder.LoadRect(folder.file("colour.ppm").c_str(), 1, row.rect));
        EXPECT_EQ(MaxDifference(cv::cvarrToMat(holder.GetImage()), colour(row.want)), 0);
        // RECT holds edges where CvRect holds sizes: "inside" becomes 3, 4, 13, 9. Both overloads
        // must load the same part.
        const RECT sides = {row.rect.x, row.rect.y, row.rect.x + row.rect.width, row.rect.y + row.rect.height};
        CvvImage other;
        ASSERT_TRUE(other.LoadRect(folder.file("colour.ppm").c_str(), 1, sides));
        EXPECT_EQ(MaxDifference(cv::cvarrToMat(other.GetImage()), colour(row.want)), 0);
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        checkRow(row);
    }
    IplImage* held = holder.GetImage();
    // Column 40 lies past the width of 37, so nothing overlaps. Unlike an empty rectangle, which
    // loads everything, this fails and leaves the held image alone.
    EXPECT_FALSE(holder.LoadRect(folder.file("colour.ppm").c_str(), 1, cvRect(40, 0, 5, 5)));
    EXPECT_EQ(holder.GetImage(), held);
}

TEST_F(CvvImageFiles, SaveWritesTheHeldImage) {
    CvvImage holder;
    EXPECT_FALSE(holder.Save(folder.file("none.png").c_str()));
    holder.CopyOf(source.get());
    ASSERT_TRUE(holder.Save(folder.file("saved.png").c_str()));
    // PNG is lossless, so no difference at all is allowed.
    EXPECT_EQ(MaxDifference(PillowRead(folder.file("saved.png")), GradientBgr()), 0);
}

TEST_F(CvvImageFiles, CopyOfConvertsToTheDesiredColour) {
    const ImageHolder greyHeld = MakeImage(37, 23, 1);
    IplImage* grey = greyHeld.get();
    // This grey image is both a source in the table and the expected result of the colour to grey
    // copy further down.
    cvConvertImage(source.get(), grey);
    const ImageHolder fourHeld = MakeImage(37, 23, 4);
    IplImage* four = fourHeld.get();
    cvSet(four, cvScalar(1, 2, 3, 4));
    // Sets only the header field and moves no pixels. It gives the origin check in checkRow a
    // bottom-left image to compare.
    four->origin = IPL_ORIGIN_BL;
    const struct {
        const char* name;
        IplImage* image;
        // -1 keeps the channel count, except that four channels become three; 0 gives one channel;
        // a positive value gives three, 5 as well as 1.
        int desired;
        int channels;
    } rows[] = {
        {"colour as is", source.get(), -1, 3},
        {"colour to grey", source.get(), 0, 1},
        {"colour to colour", source.get(), 1, 3},
        {"grey as is", grey, -1, 1},
        {"grey to colour", grey, 5, 3},
        {"four channels as is", four, -1, 3},
    };
    // A row's ASSERT ends that row only: every row is reported.
    const auto checkRow = [](const auto& row) {
        CvvImage holder;
        holder.CopyOf(row.image, row.desired);
        ASSERT_NE(holder.GetImage(), nullptr);
        // The holder must have an image of its own, not the caller's pointer.
        EXPECT_NE(holder.GetImage(), row.image);
        EXPECT_EQ(holder.GetImage()->nChannels, row.channels);
        EXPECT_EQ(holder.GetImage()->origin, row.image->origin);
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        checkRow(row);
    }
    CvvImage holder;
    holder.CopyOf(source.get(), 0);
    EXPECT_EQ(MaxDifference(cv::cvarrToMat(holder.GetImage()), cv::cvarrToMat(grey)), 0);

    // With a region set, only that region is copied, and the result takes its size. Rows 3 to 22
    // reach the last row of the image.
    cvSetImageROI(source.get(), cvRect(2, 3, 10, 20));
    CvvImage part;
    part.CopyOf(source.get());
    EXPECT_EQ(part.Width(), 10);
    EXPECT_EQ(part.Height(), 20);
    EXPECT_EQ(MaxDifference(cv::cvarrToMat(part.GetImage()), GradientBgr()(cv::Rect(2, 3, 10, 20))), 0);
    cvResetImageROI(source.get());

    CvvImage copy;
    copy.CopyOf(part, 0);
    EXPECT_EQ(copy.GetImage()->nChannels, 1);
    EXPECT_EQ(copy.Width(), 10);
}

// The source may be the held image itself, also when the format changes.
TEST_F(CvvImageFiles, CopyOfItsOwnImage) {
    CvvImage holder;
    holder.CopyOf(source.get());
    // Going from three channels to one needs a different image while the source is the held one,
    // so the source must still be readable during the conversion.
    holder.CopyOf(holder.GetImage(), 0);
    ASSERT_EQ(holder.GetImage()->nChannels, 1);
    holder.CopyOf(holder, 1);
    EXPECT_EQ(holder.GetImage()->nChannels, 3);
}

TEST_F(CvvImageFiles, FillTakesBlueGreenRedFromTheLowBytes) {
    CvvImage holder;
    holder.Fill(0x11223344);  // nothing held: nothing happens
    ASSERT_TRUE(holder.Create(3, 2, 32));
    holder.Fill(0x11223344);
    // The lowest byte goes to the first channel, so 0x11223344 is stored as 44, 33, 22, 11, with
    // the highest byte in the fourth channel.
    const auto* bytes = reinterpret_cast<const unsigned char*>(holder.GetImage()->imageData);
    EXPECT_EQ(bytes[0], 0x44);
    EXPECT_EQ(bytes[1], 0x33);
    EXPECT_EQ(bytes[2], 0x22);
    EXPECT_EQ(bytes[3], 0x11);
    ASSERT_TRUE(holder.Create(3, 2, 24));
    holder.Fill(0x00ABCDEF);
    const auto* colour = reinterpret_cast<const unsigned char*>(holder.GetImage()->imageData);
    // Three pixels of three bytes take 9 bytes, and IplImage pads rows to a multiple of four, here
    // 12. Byte 12 is therefore the first pixel of the second row, which shows that Fill steps over
    // the padding correctly.
    EXPECT_EQ(colour[12], 0xEF);
    EXPECT_EQ(colour[13], 0xCD);
    EXPECT_EQ(colour[14], 0xAB);
}

}  // namespace
}  // namespace vislib::test
