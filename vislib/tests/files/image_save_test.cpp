// Saving: the writer chosen by extension, read back by an independent
// decoder; bottom-up images stored upright; the errors of each step; failed
// writes never reported as success; the GIF writer's entry.
#include "common/image_holder.h"
#include "image_fixtures.h"
#include "test_support.h"
#include "vislib.h"

#include <filesystem>
#include <memory>
#include <thread>

#include <sys/stat.h>

namespace vislib::test {
namespace {

// One extension with the accuracy its writer has to reach. JPEG rows get a margin of 8 per sample
// because its compression is lossy.
struct WriterRow {
    const char* extension;
    double tolerance;  // largest sample error: 0 for lossless writers
};

// The last three rows repeat earlier formats in upper or mixed case, so the choice of writer has
// to ignore case.
constexpr WriterRow kWriterRows[] = {
    {".bmp", 0}, {".dib", 0}, {".jpeg", 8}, {".jpg", 8}, {".jpe", 8}, {".png", 0}, {".pbm", 0},
    {".pgm", 0}, {".ppm", 0}, {".sr", 0},   {".ras", 0}, {".tiff", 0}, {".tif", 0},
    {".PNG", 0}, {".Jpg", 8}, {".TIF", 0},
};

// Works in two passes: all files are saved first, then decoded in one batch. `saved` and `paths`
// grow together, so the same index names the same file in `saved`, `paths` and `back`.
TEST(ImageSave, EveryExtensionReadsBackWithAnIndependentDecoder) {
    TempDir folder;
    const cv::Mat colour = GradientBgr();
    const cv::Mat grey = Luminance(colour);
    struct Saved {
        std::string name;
        // Points at `colour` or `grey` above, which outlive the vector.
        const cv::Mat* pixels;
        double tolerance;
    };
    std::vector<Saved> saved;
    std::vector<std::string> paths;
    // 16 rows by 2 images give 32 files. The channel count is part of the name, as in saved3.png
    // and saved1.png, so the colour and grey files of one extension don't overwrite each other.
    for (const WriterRow& row : kWriterRows) {
        for (const cv::Mat* pixels : {&colour, &grey}) {
            const std::string channels = std::to_string(pixels->channels());
            saved.push_back({std::string(row.extension) + ", " + channels + " channels", pixels, row.tolerance});
            paths.push_back(folder.file("saved" + channels + row.extension));
            ImageHolder image = ImageOf(*pixels);
            // EXPECT rather than ASSERT, so that one failing writer doesn't hide the results of
            // the others.
            EXPECT_EQ(cvSaveImage(paths.back().c_str(), image.get()), 1) << saved.back().name;
        }
    }
    const std::vector<cv::Mat> back = PillowReadAll(paths);
    for (size_t i = 0; i < saved.size(); ++i) {
        SCOPED_TRACE(saved[i].name);
        const double difference = MaxDifference(back[i], *saved[i].pixels);
        // The upper bound below would accept a negative difference, so this check rejects it first
        // and prints the size and channels that were decoded.
        EXPECT_GE(difference, 0) << "have " << back[i].cols << "x" << back[i].rows << " with "
                                 << back[i].channels() << " channels";
        EXPECT_LE(difference, saved[i].tolerance);
    }
}

// The compression level of a PNG save's parameter list reaches zlib: the
// level class in the zlib header of the first IDAT chunk (0 for levels 0
// and 1, 2 for 6, 3 for 7 to 9), and stored blocks at level 0. The file
// reads back as it was saved.
TEST(ImageSave, PngCompressionOfTheParameterListReachesZlib) {
    TempDir folder;
    const cv::Mat colour = GradientBgr(64, 48);
    ImageHolder image = ImageOf(colour);
    const struct {
        int level;
        int levelClass;
    } rows[] = {{0, 0}, {6, 2}, {9, 3}};
    // A level's ASSERT ends that level only: every level is reported.
    const auto checkLevel = [&](const std::string& path, int level, int levelClass) {
        const int params[] = {CV_IMWRITE_PNG_COMPRESSION, level, 0};
        ASSERT_EQ(cvSaveImage(path.c_str(), image.get(), params), 1);
        const std::vector<unsigned char> png = ReadBytes(path);
        const auto idat = std::search(png.begin(), png.end(), "IDAT", "IDAT" + 4);
        ASSERT_LT(idat + 5, png.end());
        EXPECT_EQ(idat[5] >> 6, levelClass) << "zlib header " << int{idat[4]} << " " << int{idat[5]};
        if (level == 0) {
            EXPECT_GT(png.size(), colour.total() * colour.elemSize());
        }
    };
    std::vector<std::string> paths;
    for (const auto& row : rows) {
        SCOPED_TRACE("level " + std::to_string(row.level));
        paths.push_back(folder.file("level" + std::to_string(row.level) + ".png"));
        checkLevel(paths.back(), row.level, row.levelClass);
    }
    const std::vector<cv::Mat> back = PillowReadAll(paths);
    for (size_t i = 0; i < back.size(); ++i) EXPECT_EQ(MaxDifference(back[i], colour), 0) << paths[i];
}

// Four channels keep their alpha where the format can hold it; the PxM
// writer drops the fourth channel, as its format cannot.
TEST(ImageSave, FourChannelsWhereTheFormatHoldsThem) {
    TempDir folder;
    cv::Mat bgra;
    cv::Mat alpha(23, 37, CV_8UC1);
    // `at` holds row and column, so alpha is 100 plus the column: 100 at the left edge, 136 in
    // column 36. It varies and never reaches 255, so an alpha plane that was dropped or made
    // opaque shows up as a difference.
    alpha.forEach<uchar>([](uchar& a, const int* at) { a = static_cast<uchar>(100 + at[1]); });
    cv::merge(std::vector<cv::Mat>{GradientBgr(), alpha}, bgra);
    ImageHolder image = ImageOf(bgra);
    ASSERT_EQ(cvSaveImage(folder.file("four.png").c_str(), image.get()), 1);
    EXPECT_EQ(MaxDifference(PillowRead(folder.file("four.png")), bgra), 0);
    ASSERT_EQ(cvSaveImage(folder.file("four.ppm").c_str(), image.get()), 1);
    // The expected picture is the plain gradient: the colour samples must come through unchanged,
    // not blended with alpha.
    EXPECT_EQ(MaxDifference(PillowRead(folder.file("four.ppm")), GradientBgr()), 0);
}

TEST(ImageSave, BottomUpImageIsStoredUprightAndLeftAsItWas) {
    TempDir folder;
    const cv::Mat upright = GradientBgr();
    cv::Mat rowsReversed;
    cv::flip(upright, rowsReversed, 0);
    ImageHolder image = ImageOf(rowsReversed, IPL_ORIGIN_BL);
    // A file's ASSERT ends that file only: every file is reported.
    const auto checkFile = [&](const char* name) {
        ASSERT_EQ(cvSaveImage(folder.file(name).c_str(), image.get()), 1);
        EXPECT_EQ(MaxDifference(PillowRead(folder.file(name)), upright), 0);
        EXPECT_EQ(MaxDifference(cv::cvarrToMat(image.get()), rowsReversed), 0);
    };
    for (const char* name : {"bottom_up.png", "bottom_up.bmp"}) {
        SCOPED_TRACE(name);
        checkFile(name);
    }
}

TEST(ImageSave, MatrixAndRegionOfInterestAreSavedAsTheyAre) {
    TempDir folder;
    const cv::Mat colour = GradientBgr();
    // Takes rows before columns, whereas cvSize in ImageOf takes the width first.
    CvMat* mat = cvCreateMat(colour.rows, colour.cols, CV_8UC3);
    cv::Mat view = cv::cvarrToMat(mat);
    colour.copyTo(view);
    ASSERT_EQ(cvSaveImage(folder.file("matrix.png").c_str(), mat), 1);
    EXPECT_EQ(MaxDifference(PillowRead(folder.file("matrix.png")), colour), 0);
    cvReleaseMat(&mat);

    ImageHolder image = ImageOf(colour);
    // Selects 10 columns and 7 rows from column 5, row 3. The file must hold just that 10x7 part,
    // not the full picture.
    cvSetImageROI(image.get(), cvRect(5, 3, 10, 7));
    ASSERT_EQ(cvSaveImage(folder.file("roi.png").c_str(), image.get()), 1);
    // Indexing a Mat by a Rect gives a view of the same region of the source, which serves as the
    // expected picture.
    EXPECT_EQ(MaxDifference(PillowRead(folder.file("roi.png")), colour(cv::Rect(5, 3, 10, 7))), 0);
}

// Table of calls that must be refused before a file appears. The two-channel rows expect -15 even
// for .xyz, an extension that gives -2 with a valid image, so the channel check has to come before
// the search for a writer.
TEST(ImageSave, EachCheckRaisesItsError) {
    TempDir folder;
    ImageHolder colour = ImageOf(GradientBgr());
    ImageHolder twoChannels(cvCreateImage(cvSize(4, 4), IPL_DEPTH_8U, 2));
    // cvCreateImage leaves the pixels uninitialised.
    cvSetZero(twoChannels.get());
    struct Row {
        const char* name;
        const char* path;
        // Not owned: the holders above must stay alive while the rows are used.
        const IplImage* image;
        int code;
        const char* message;
    } rows[] = {
        {"null path", nullptr, colour.get(), -27, "null filename"},
        {"empty path", "", colour.get(), -27, "null filename"},
        {"two channels, known extension", "two.png", twoChannels.get(), -15, ""},
        {"two channels, gif", "two.gif", twoChannels.get(), -15, ""},
        {"two channels, unknown extension", "two.xyz", twoChannels.get(), -15, ""},
        {"unknown extension", "picture.xyz", colour.get(), -2, "could not find a filter for the specified extension"},
        {"no extension", "picture", colour.get(), -2, "could not find a filter for the specified extension"},
        {"extension longer than gif", "picture.gifs", colour.get(), -2, "could not find a filter for the specified extension"},
        {"bare extension", ".gi", colour.get(), -2, "could not find a filter for the specified extension"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Null and empty paths must reach the call as they are; joined to the folder, an empty
        // name would become a non-empty path and test something else. `path` also keeps alive the
        // characters that `argument` points to.
        const std::string path = row.path && *row.path ? folder.file(row.path) : std::string();
        const char* argument = row.path && *row.path ? path.c_str() : row.path;
        EXPECT_TRUE(RaisesCvError([&] { cvSaveImage(argument, row.image); }, row.code, "cvSaveImage", row.message));
        // Null and empty rows name no file whose absence could be checked.
        if (row.path && *row.path) {
            EXPECT_FALSE(std::filesystem::exists(path));
        }
    }
}

TEST(ImageSave, FailedWriteRaisesCouldNotSaveNeverSuccess) {
    TempDir folder;
    ImageHolder image = ImageOf(GradientBgr());
    // On Linux this device can be opened, but writes to it fail for lack of space, so the error
    // comes after a successful open.
    std::filesystem::create_symlink("/dev/full", folder.file("full.png"));  // every write fails
    std::filesystem::create_directory(folder.file("folder.jpg"));           // cannot be opened
    // The first path fails for another reason: its parent folder does not exist.
    for (const std::string& path : {folder.file("missing/picture.png"), folder.file("full.png"),
                                    folder.file("folder.jpg")}) {
        SCOPED_TRACE(path);
        // Starts at a value that is neither success (1) nor the GIF writer's failure (0), and
        // keeps it when the call throws before assigning.
        int result = -1;
        EXPECT_TRUE(RaisesCvError([&] { result = cvSaveImage(path.c_str(), image.get()); }, -2, "cvSaveImage",
                                  "could not save the image"));
        EXPECT_NE(result, 1);
    }
    // A failed save must not create the missing parent folder either.
    EXPECT_FALSE(std::filesystem::exists(folder.file("missing")));
    std::filesystem::create_symlink("/dev/full", folder.file("full.gif"));
    // The GIF path reports the same kind of failure by returning 0, without raising an error.
    EXPECT_EQ(cvSaveImage(folder.file("full.gif").c_str(), image.get()), 0);
    // The failed save must neither delete the link nor put a regular file in its place.
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("full.gif")));
}

// A save onto a full disk fails and leaves the folder exactly as it was,
// also through a symbolic link; with room again the same save replaces the
// file the link points to, which keeps its permission bits.
TEST(ImageSave, FailedSaveOnAFullDiskKeepsTheFileAndTheFolder) {
    SmallDisk disk(256 * 1024);
    const ImageHolder image = NoiseImage(64, 64, 3, 1);
    const struct {
        const char* extension;
        bool raises;  // the GIF writer reports by its result only
    } rows[] = {{".png", true}, {".jpg", true}, {".bmp", true}, {".tif", true}, {".gif", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.extension);
        const std::string file = disk.file(std::string("picture") + row.extension);
        const std::string link = disk.file(std::string("link") + row.extension);
        WriteBytes(file, {'o', 'l', 'd'});
        std::filesystem::permissions(file, std::filesystem::perms(0640));
        std::filesystem::create_symlink(std::filesystem::path(file).filename(), link);
        disk.Fill();
        const auto before = FolderSnapshot(disk.path());
        for (const std::string& path : {file, link}) {
            SCOPED_TRACE(path);
            int result = -1;
            const auto save = [&] { result = cvSaveImage(path.c_str(), image.get()); };
            if (row.raises)
                EXPECT_TRUE(RaisesCvError(save, -2, "cvSaveImage", "could not save the image"));
            else
                EXPECT_NO_THROW(save());
            EXPECT_NE(result, 1);
            EXPECT_EQ(FolderSnapshot(disk.path()), before);
        }
        disk.Unfill();
        EXPECT_EQ(cvSaveImage(link.c_str(), image.get()), 1);
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_GT(std::filesystem::file_size(file), 3u);
        EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0640));
        EXPECT_EQ(FolderSnapshot(disk.path()).size(), 2u) << "a temporary file left behind";
        std::filesystem::remove(file);
        std::filesystem::remove(link);
    }
}

// A FIFO is written in place (a reader gets the file through it) and stays a
// FIFO; a new file gets the permission bits any new file gets.
TEST(ImageSave, FifoIsWrittenInPlaceAndANewFileHasTheUsualMode) {
    TempDir folder;
    const ImageHolder image = ImageOf(GradientBgr());
    const std::string fifo = folder.file("pipe.png");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::vector<unsigned char> received;
    // Opening a FIFO blocks until the other end is opened too, so reading needs its own thread.
    // `received` is touched here again only after join.
    std::thread reader([&] { received = ReadBytes(fifo); });
    EXPECT_EQ(cvSaveImage(fifo.c_str(), image.get()), 1);
    reader.join();
    // More than PNG's 8-byte signature must arrive; the assertion also guards the index below.
    ASSERT_GT(received.size(), 8u);
    EXPECT_EQ(received[1], 'P');
    EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);

    // umask can only be read by setting it, so it is set to 0 and restored at once. The value
    // belongs to the whole process, and the reader thread has already ended by now.
    const mode_t mask = umask(0);
    umask(mask);
    const std::string fresh = folder.file("new.bmp");
    EXPECT_EQ(cvSaveImage(fresh.c_str(), image.get()), 1);
    // With a mask of 022, for example, this expects 0644.
    EXPECT_EQ(static_cast<unsigned>(std::filesystem::status(fresh).permissions()), 0666u & ~mask);
    // Just the FIFO and the new file; a leftover temporary file would make it three.
    EXPECT_EQ(FolderSnapshot(folder.path()).size(), 2u);
}

// These hold with any GIF writer, working or not: the name reaches it, and
// the caller's bottom-up image is left as it was.
TEST(ImageSave, GifNameReachesTheGifWriter) {
    TempDir folder;
    cv::Mat rowsReversed;
    cv::flip(GradientBgr(), rowsReversed, 0);
    ImageHolder bottomUp = ImageOf(rowsReversed, IPL_ORIGIN_BL);
    for (const char* name : {"picture.gif", "picture.GIF", "a.Gif"}) {
        SCOPED_TRACE(name);
        // The result is ignored on purpose, since it depends on the GIF writer; only an exception
        // counts as a failure here.
        EXPECT_NO_THROW(cvSaveImage(folder.file(name).c_str(), bottomUp.get()));
        EXPECT_EQ(MaxDifference(cv::cvarrToMat(bottomUp.get()), rowsReversed), 0);
    }
    // A CvMat has no origin field, so this covers the GIF path for an array that cannot be
    // bottom-up.
    CvMat* mat = cvCreateMat(4, 5, CV_8UC1);
    cvSetZero(mat);
    EXPECT_NO_THROW(cvSaveImage(folder.file("matrix.gif").c_str(), mat));
    cvReleaseMat(&mat);
}

// The GIF writer reads a bottom-up image's rows upright: the file is the one
// of the same picture top-down, also with a channel of interest (the writer
// takes every channel). Each save runs in a fresh thread, whose dither
// generator starts where every thread's does.
TEST(ImageSave, BottomUpImageGivesTheGifFileOfItsUprightTwin) {
    TempDir folder;
    const cv::Mat upright = GradientBgr();
    cv::Mat rowsReversed;
    cv::flip(upright, rowsReversed, 0);
    ImageHolder topDown = ImageOf(upright), bottomUp = ImageOf(rowsReversed, IPL_ORIGIN_BL);
    const auto saveInFreshThread = [&](const IplImage* image, const char* name) {
        int result = 0;
        std::thread([&] { result = cvSaveImage(folder.file(name).c_str(), image); }).join();
        return result == 1 ? ReadBytes(folder.file(name)) : Bytes{};
    };
    const Bytes want = saveInFreshThread(topDown.get(), "top_down.gif");
    ASSERT_FALSE(want.empty());
    EXPECT_TRUE(saveInFreshThread(bottomUp.get(), "bottom_up.gif") == want);
    cvSetImageCOI(bottomUp.get(), 1);
    EXPECT_TRUE(saveInFreshThread(bottomUp.get(), "coi.gif") == want);
}

}  // namespace
}  // namespace vislib::test
