// Loading: the reader chosen by signature, OpenCV's decoders with the
// flags honoured, both result forms, and the files that must give null.
#include "common/image_holder.h"
#include "files/decode_target.h"
#include "image_fixtures.h"
#include "test_support.h"
#include "vislib.h"

#include <opencv2/imgcodecs.hpp>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <future>
#include <memory>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vislib::test {
namespace {

// The resident set's high-water mark, in bytes (/proc/self/status VmHWM).
size_t PeakResident() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) return std::stoul(line.substr(6)) * 1024;
    }
    return 0;
}

// Sets the high-water mark back to the resident set as it is now; that size.
size_t ResetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
    return PeakResident();
}

// The fixture files, made once by Pillow, ImageMagick and cjpeg from one
// hand-written PPM of GradientBgr(); the Sun raster is written by hand.
class ImageLoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new TempDir();
        const std::string source = File("source.ppm");
        WritePnm(source, GradientBgr());
        cv::Mat deep(23, 37, CV_16UC1);
        deep.forEach<ushort>([](ushort& v, const int* at) { v = static_cast<ushort>(at[1] * 1700 + at[0] * 13); });
        std::ofstream(File("deep.raw"), std::ios::binary)
            .write(reinterpret_cast<const char*>(deep.data), static_cast<std::streamsize>(deep.total() * 2));
        ASSERT_TRUE(RunPython(
            "from PIL import Image\n"
            "d = \"" + folder->path().string() + "/\"\n"
            "im = Image.open(d + \"source.ppm\")\n"
            "im.save(d + \"bmp.bmp\")\n"
            "im.save(d + \"jpeg.jpg\", quality=95, subsampling=0)\n"
            "im.save(d + \"progressive.jpg\", quality=95, subsampling=0, progressive=True)\n"
            "im.save(d + \"ppm.ppm\")\n"
            "im.save(d + \"tiff.tif\", compression=\"tiff_lzw\")\n"
            "im.save(d + \"png.png\")\n"
            "im.convert(\"L\").save(d + \"grey.png\")\n"
            "a = im.copy(); a.putalpha(Image.linear_gradient(\"L\").resize(im.size)); a.save(d + \"alpha.png\")\n"
            "Image.frombytes(\"I;16\", im.size, open(d + \"deep.raw\", \"rb\").read()).save(d + \"deep.png\")\n"
            "e = Image.Exif(); e[0x0112] = 6\n"
            "im.save(d + \"rotated.jpg\", quality=95, subsampling=0, exif=e)\n"));
        WriteSunRaster(File("sun.ras"), GradientBgr());
        ASSERT_TRUE(RunConvert(source + " -compress none " + File("plain.ppm")));
        ASSERT_EQ(std::system(("/usr/bin/cjpeg -quality 95 -sample 1x1 -restart 1 " + source + " > " +
                               File("restart.jpg")).c_str()), 0);
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }
    static std::string File(const std::string& name) { return folder->file(name); }

    static TempDir* folder;
};
TempDir* ImageLoad::folder = nullptr;

// Loads through both forms and checks that they agree with each other and
// with the layout the core's constructors give; the pixels as a cv::Mat.
::testing::AssertionResult LoadBoth(const std::string& path, int flags, cv::Mat& pixels) {
    ImageHolder image(cvLoadImage(path.c_str(), flags));
    MatHolder mat(cvLoadImageM(path.c_str(), flags));
    if (!image || !mat) return ::testing::AssertionFailure() << "null result";
    if (image->origin != 0) return ::testing::AssertionFailure() << "origin: have " << image->origin << ", want 0";
    const int rowBytes = image->width * image->nChannels * ((image->depth & 255) / 8);
    if (image->widthStep != ((rowBytes + 3) & ~3))
        return ::testing::AssertionFailure() << "widthStep: have " << image->widthStep << ", want rows padded to 4";
    if (!CV_IS_MAT_CONT(mat->type)) return ::testing::AssertionFailure() << "matrix not continuous";
    const cv::Mat fromImage = cv::cvarrToMat(image.get());
    const cv::Mat fromMat = cv::cvarrToMat(mat.get());
    if (MaxDifference(fromImage, fromMat) != 0) return ::testing::AssertionFailure() << "image and matrix differ";
    pixels = fromImage.clone();
    return ::testing::AssertionSuccess();
}

struct ReaderRow {
    const char* name;
    const char* file;
    double tolerance;         // largest sample error: 0 for lossless files
    size_t signatureBytes;    // the bytes the signature compares
    bool lastBytesNeeded;     // false where the end is a text number that a cut only shortens
};

// The six readers (and the variants that walk the stream differently).
constexpr ReaderRow kReaderRows[] = {
    {"bmp", "bmp.bmp", 0, 2, true},
    {"jpeg", "jpeg.jpg", 8, 3, true},
    {"jpeg progressive", "progressive.jpg", 8, 3, true},
    {"jpeg restart markers", "restart.jpg", 8, 3, true},
    {"sun raster", "sun.ras", 0, 4, true},
    {"ppm raw", "ppm.ppm", 0, 3, true},
    {"ppm plain", "plain.ppm", 0, 3, false},
    {"tiff", "tiff.tif", 0, 4, true},
    {"png", "png.png", 0, 8, true},
};

TEST_F(ImageLoad, EachReaderGivesSizeChannelsAndPixelsForFlags) {
    const cv::Mat colour = GradientBgr();
    const cv::Mat grey = Luminance(colour);
    // A case's ASSERT ends that case only: every case is reported.
    const auto checkLoad = [&](const ReaderRow& row, int flags) {
        cv::Mat pixels;
        ASSERT_TRUE(LoadBoth(File(row.file), flags, pixels));
        const cv::Mat& want = flags == 0 ? grey : colour;
        // Grey from colour is rounded by each decoder its own way.
        const double tolerance = row.tolerance + (flags == 0 ? 1 : 0);
        const double difference = MaxDifference(pixels, want);
        EXPECT_GE(difference, 0) << "type: have " << cv::typeToString(pixels.type()) << " "
                                 << pixels.cols << "x" << pixels.rows << ", want "
                                 << cv::typeToString(want.type()) << " 37x23";
        EXPECT_LE(difference, tolerance);
    };
    for (const ReaderRow& row : kReaderRows) {
        for (int flags : {-1, 0, 1}) {
            SCOPED_TRACE(std::string(row.name) + ", flags " + std::to_string(flags));
            checkLoad(row, flags);
        }
    }
}

// OpenCV's in-memory decoders write into the buffer the loader hands back:
// the array is adopted, not copied.
TEST_F(ImageLoad, DecodersFillTheReturnedArrayInPlace) {
    // A case's ASSERT ends that case only: every case is reported.
    const auto checkDecode = [&](const ReaderRow& row, ArrayKind kind) {
        const std::vector<unsigned char> bytes = ReadBytes(File(row.file));
        DecodeTarget target(kind);
        cv::imdecode(bytes, cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION, &target.mat());
        CvArr* arr = target.Adopt();
        ASSERT_NE(arr, nullptr);
        EXPECT_EQ(cvGetSizeCorrecto(arr).width, 37);
        ReleaseArray(kind, arr);
    };
    for (const ReaderRow& row : kReaderRows) {
        if (std::string(row.file).ends_with(".ras")) continue;  // read from its path, then copied
        for (ArrayKind kind : {ArrayKind::Image, ArrayKind::Matrix}) {
            SCOPED_TRACE(std::string(row.name) + (kind == ArrayKind::Image ? ", image" : ", matrix"));
            checkDecode(row, kind);
        }
    }
}

TEST_F(ImageLoad, ChannelsAndDepthFollowTheFlags) {
    const cv::Mat colour = GradientBgr();
    struct Row {
        const char* name;
        const char* file;
        int flags;
        int type;
        int iplDepth;
    } rows[] = {
        {"grey png unchanged", "grey.png", -1, CV_8UC1, IPL_DEPTH_8U},
        {"grey png grey", "grey.png", 0, CV_8UC1, IPL_DEPTH_8U},
        {"grey png colour", "grey.png", 1, CV_8UC3, IPL_DEPTH_8U},
        {"grey png any colour", "grey.png", 4, CV_8UC1, IPL_DEPTH_8U},
        {"alpha png unchanged", "alpha.png", -1, CV_8UC4, IPL_DEPTH_8U},
        {"alpha png colour", "alpha.png", 1, CV_8UC3, IPL_DEPTH_8U},
        {"16-bit png any depth", "deep.png", 2, CV_16UC1, IPL_DEPTH_16U},
        {"16-bit png unchanged", "deep.png", -1, CV_16UC1, IPL_DEPTH_16U},
        {"16-bit png grey", "deep.png", 0, CV_8UC1, IPL_DEPTH_8U},
        {"16-bit png colour any depth", "deep.png", 3, CV_16UC3, IPL_DEPTH_16U},
    };
    // A row's ASSERT ends that row only: every row is reported.
    const auto checkRow = [&](const Row& row) {
        cv::Mat pixels;
        ASSERT_TRUE(LoadBoth(File(row.file), row.flags, pixels));
        EXPECT_EQ(cv::typeToString(pixels.type()), cv::typeToString(row.type));
        ImageHolder image(cvLoadImage(File(row.file).c_str(), row.flags));
        EXPECT_EQ(image->depth, row.iplDepth);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        checkRow(row);
    }
    cv::Mat deep;
    ASSERT_TRUE(LoadBoth(File("deep.png"), 2, deep));
    EXPECT_EQ(deep.at<ushort>(22, 36), 36 * 1700 + 22 * 13);
    cv::Mat alpha;
    ASSERT_TRUE(LoadBoth(File("alpha.png"), -1, alpha));
    EXPECT_EQ(alpha.at<cv::Vec4b>(10, 5)[0], colour.at<cv::Vec3b>(10, 5)[0]);
    EXPECT_LT(alpha.at<cv::Vec4b>(0, 5)[3], alpha.at<cv::Vec4b>(22, 5)[3]);  // the gradient's alpha
    cv::Mat grey;
    ASSERT_TRUE(LoadBoth(File("grey.png"), 1, grey));
    const cv::Mat luminance = Luminance(colour);
    cv::Mat replicated;
    cv::merge(std::vector<cv::Mat>{luminance, luminance, luminance}, replicated);
    EXPECT_LE(MaxDifference(grey, replicated), 1);  // Pillow's own rounding
}

TEST_F(ImageLoad, ExifOrientationIsNotApplied) {
    cv::Mat pixels;
    ASSERT_TRUE(LoadBoth(File("rotated.jpg"), 1, pixels));
    EXPECT_EQ(pixels.cols, 37);
    EXPECT_EQ(pixels.rows, 23);
    EXPECT_EQ(cv::imread(File("rotated.jpg")).cols, 23);  // the file really asks to turn
}

TEST_F(ImageLoad, SignatureWinsOverAMisleadingName) {
    const cv::Mat colour = GradientBgr();
    const std::vector<unsigned char> png = ReadBytes(File("png.png"));
    // A name's ASSERT ends that name only: every name is reported.
    const auto checkName = [&](const char* name) {
        WriteBytes(File(name), png);
        cv::Mat pixels;
        ASSERT_TRUE(LoadBoth(File(name), 1, pixels));
        EXPECT_EQ(MaxDifference(pixels, colour), 0);
    };
    for (const char* name : {"png_named.jpg", "png_named.bmp", "png_named.gif", "png_named.GIF", "png_named"}) {
        SCOPED_TRACE(name);
        checkName(name);
    }
}

// Each fixture cut or garbled; a decoder that only warns (libjpeg fills a
// cut image grey) must still give null.
TEST_F(ImageLoad, FileCutShortOrGarbledAfterItsSignatureGivesNull) {
    for (const ReaderRow& row : kReaderRows) {
        const std::vector<unsigned char> good = ReadBytes(File(row.file));
        std::vector<std::pair<std::string, std::vector<unsigned char>>> damaged;
        damaged.emplace_back("cut at half", std::vector<unsigned char>(good.begin(), good.begin() + good.size() / 2));
        if (row.lastBytesNeeded) {
            damaged.emplace_back("last byte cut", std::vector<unsigned char>(good.begin(), good.end() - 1));
            damaged.emplace_back("last two bytes cut", std::vector<unsigned char>(good.begin(), good.end() - 2));
        }
        std::vector<unsigned char> garbled = good;
        for (size_t i = row.signatureBytes; i < 40; ++i) garbled[i] = static_cast<unsigned char>(0xA5 ^ i);
        damaged.emplace_back("garbled after the signature", garbled);
        for (const auto& [damage, bytes] : damaged) {
            SCOPED_TRACE(std::string(row.name) + ", " + damage);
            const std::string path = File("damaged");
            WriteBytes(path, bytes);
            EXPECT_EQ(ImageHolder(cvLoadImage(path.c_str(), 1)).get(), nullptr);
            EXPECT_EQ(MatHolder(cvLoadImageM(path.c_str(), 1)).get(), nullptr);
        }
    }
}

// The JPEG check walks segments: an EOI inside an APP segment (as in an EXIF
// thumbnail) does not make a cut stream whole, and bytes after the EOI do not
// spoil a whole one.
TEST_F(ImageLoad, JpegEndIsFoundBySegmentsNotBytes) {
    const std::vector<unsigned char> jpeg = ReadBytes(File("jpeg.jpg"));
    const std::vector<unsigned char> app = {0xFF, 0xE1, 0x00, 0x0A, 'E', 'x', 'i', 'f', 0, 0, 0xFF, 0xD9};
    std::vector<unsigned char> withApp(jpeg.begin(), jpeg.begin() + 2);
    withApp.insert(withApp.end(), app.begin(), app.end());
    withApp.insert(withApp.end(), jpeg.begin() + 2, jpeg.end());
    WriteBytes(File("app.jpg"), withApp);
    cv::Mat pixels;
    EXPECT_TRUE(LoadBoth(File("app.jpg"), 1, pixels));

    withApp.resize(withApp.size() - 100);
    WriteBytes(File("app_cut.jpg"), withApp);
    EXPECT_EQ(cvLoadImage(File("app_cut.jpg").c_str(), 1), nullptr);

    std::vector<unsigned char> trailing = jpeg;
    trailing.insert(trailing.end(), {0x00, 0x12, 0xFF, 0x34});
    WriteBytes(File("trailing.jpg"), trailing);
    EXPECT_TRUE(LoadBoth(File("trailing.jpg"), 1, pixels));
}

TEST_F(ImageLoad, NoSignatureGivesNullWithoutError) {
    const std::vector<std::pair<const char*, std::vector<unsigned char>>> files = {
        {"empty", {}},
        {"text.png", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"short.jpg", {0xFF, 0xD8}},
        {"unknown.gif", {'n', 'o', 't', ' ', 'a', ' ', 'g', 'i', 'f'}},
        {"pxm bad digit.ppm", {'P', '7', '\n', '1', ' ', '1', '\n'}},
        {"pxm no space.ppm", {'P', '6', '1', ' ', '1', '\n', '2', '5', '5', '\n', 0, 0, 0}},
        {"big tiff.tif", {'I', 'I', 0x2B, 0x00, 0x08, 0x00, 0x00, 0x00}},
        {"png short.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A}},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        WriteBytes(File(name), bytes);
        EXPECT_NO_THROW(EXPECT_EQ(ImageHolder(cvLoadImage(File(name).c_str(), 1)).get(), nullptr));
        EXPECT_NO_THROW(EXPECT_EQ(MatHolder(cvLoadImageM(File(name).c_str(), 1)).get(), nullptr));
    }
    EXPECT_NO_THROW(EXPECT_EQ(cvLoadImage(File("missing.png").c_str(), 1), nullptr));
    EXPECT_NO_THROW(EXPECT_EQ(cvLoadImage(folder->path().c_str(), 1), nullptr));  // a folder
}

// A FIFO would block the open until a writer comes; none of these is read.
TEST_F(ImageLoad, OnlyRegularFilesAreReadOthersGiveNullAtOnce) {
    const std::string fifo = File("fifo.png");
    const std::string gifFifo = File("fifo.gif");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(gifFifo.c_str(), 0600), 0);
    const std::string socketPath = File("socket.jpg");
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    for (const std::string& path : {fifo, gifFifo, socketPath, std::string("/dev/zero"), std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        auto load = std::async(std::launch::async, [&] {
            ImageHolder image(cvLoadImage(path.c_str(), 1));
            MatHolder mat(cvLoadImageM(path.c_str(), 1));
            return !image && !mat;
        });
        if (load.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "the load waits";
            do {  // writers come and go until the loads end
                close(open(path.c_str(), O_WRONLY | O_NONBLOCK));
            } while (load.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready);
        }
        EXPECT_TRUE(load.get());
    }
    close(listener);
}

// A file of 1 GB (sparse) whose first bytes are a signature and then bytes
// no decoder accepts: the decoder refuses the header, and only what it read
// of the file is in memory, not the whole file.
TEST_F(ImageLoad, BigFileWithABadHeaderGivesNullWithoutBeingReadWhole) {
    constexpr off_t kFileBytes = off_t{1} << 30;
    constexpr size_t kAllowedGrowth = 64u << 20;
    const struct {
        const char* name;
        std::vector<unsigned char> signature;
    } rows[] = {
        {"big.jpg", {0xFF, 0xD8, 0xFF}},
        {"big.bmp", {'B', 'M'}},
    };
    // A file's ASSERT ends that file only: every file is reported.
    const auto checkFile = [&](const char* name, const std::vector<unsigned char>& signature) {
        std::vector<unsigned char> header = signature;
        uint32_t state = 12345;
        while (header.size() < 4096) {
            state = state * 1103515245u + 12345u;
            header.push_back(static_cast<unsigned char>(state >> 24));
        }
        const std::string path = File(name);
        WriteBytes(path, header);
        ASSERT_EQ(truncate(path.c_str(), kFileBytes), 0);
        const size_t before = ResetPeakResident();
        EXPECT_EQ(ImageHolder(cvLoadImage(path.c_str(), 1)).get(), nullptr);
        const size_t peak = PeakResident();
        EXPECT_LT(peak - before, kAllowedGrowth) << "resident memory grew by " << ((peak - before) >> 20) << " MB";
        std::filesystem::remove(path);
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        checkFile(row.name, row.signature);
    }
}

// Formats OpenCV decodes but this library does not offer.
TEST_F(ImageLoad, FormatsOutsideTheTableGiveNull) {
    int tried = 0;
    for (const char* extension : {".pam", ".webp", ".exr", ".jp2", ".hdr", ".pfm"}) {
        SCOPED_TRACE(extension);
        const bool floating = std::string(extension) == ".exr" || std::string(extension) == ".hdr" ||
                              std::string(extension) == ".pfm";
        cv::Mat source;
        GradientBgr().convertTo(source, floating ? CV_32F : CV_8U, floating ? 1.0 / 255 : 1.0);
        std::vector<unsigned char> bytes;
        try {
            if (!cv::imencode(extension, source, bytes)) continue;
        } catch (const cv::Exception&) {
            continue;  // no encoder in this OpenCV build
        }
        if (cv::imdecode(bytes, cv::IMREAD_UNCHANGED).empty()) continue;
        ++tried;
        const std::string path = File(std::string("other") + extension);
        WriteBytes(path, bytes);
        EXPECT_NO_THROW(EXPECT_EQ(ImageHolder(cvLoadImage(path.c_str(), -1)).get(), nullptr));
    }
    EXPECT_GE(tried, 3);
}

TEST(ImageLoadErrors, NullAndEmptyPathsRaiseNullPointer) {
    for (const char* path : {static_cast<const char*>(nullptr), ""}) {
        EXPECT_TRUE(RaisesCvError([&] { cvLoadImage(path, 1); }, -27, "cvLoadImage", "null filename"));
        EXPECT_TRUE(RaisesCvError([&] { cvLoadImageM(path, 1); }, -27, "cvLoadImage", "null filename"));
    }
}

// ---- A result that cannot be allocated -----------------------------------------

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;  // the sanitizers' shadow memory needs the address space
#else
constexpr bool kSanitized = false;
#endif

void PutBigEndian(std::vector<unsigned char>& bytes, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<unsigned char>(value >> shift));
}
void PutLittleEndian(std::vector<unsigned char>& bytes, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

uint32_t Crc32(const unsigned char* bytes, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutPngChunk(std::vector<unsigned char>& png, const char* type, const std::vector<unsigned char>& data) {
    PutBigEndian(png, static_cast<uint32_t>(data.size()));
    std::vector<unsigned char> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    png.insert(png.end(), typed.begin(), typed.end());
    PutBigEndian(png, Crc32(typed.data(), typed.size()));
}

// A PNG whose header claims an 8-bit RGB picture of that size; its image
// data is cut short (the result is made before it is read).
std::vector<unsigned char> PngClaiming(uint32_t width, uint32_t height) {
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<unsigned char> header;
    PutBigEndian(header, width);
    PutBigEndian(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // depth 8, RGB, deflate, no filter, no interlace
    PutPngChunk(png, "IHDR", header);
    PutPngChunk(png, "IDAT", {0x78, 0x9C, 0x01});
    PutPngChunk(png, "IEND", {});
    return png;
}

// A 24-bit BMP whose header claims that size, with no pixels after it.
std::vector<unsigned char> BmpClaiming(uint32_t width, uint32_t height) {
    std::vector<unsigned char> bmp = {'B', 'M'};
    PutLittleEndian(bmp, 54, 4);  // file size: only the headers
    PutLittleEndian(bmp, 0, 4);
    PutLittleEndian(bmp, 54, 4);  // pixels start after the headers
    PutLittleEndian(bmp, 40, 4);  // BITMAPINFOHEADER
    PutLittleEndian(bmp, width, 4);
    PutLittleEndian(bmp, height, 4);
    PutLittleEndian(bmp, 1, 2);   // planes
    PutLittleEndian(bmp, 24, 2);  // bits per pixel
    for (int i = 0; i < 6; ++i) PutLittleEndian(bmp, 0, 4);
    return bmp;
}

// Bytes the heap hands out now; a load that leaks shows as growth.
size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Loads through both forms a few times: each raises "Inner function failed."
// and the heap is where it was. In the sanitizer build, where each huge
// allocation the decoder falls back on is slow, once: its leak check counts.
::testing::AssertionResult RaisesInnerFailedAndLeaksNothing(const std::string& path) {
    const int warmUps = kSanitized ? 0 : 2;
    for (int i = 0; i < warmUps; ++i) {
        try { cvLoadImage(path.c_str(), 1); } catch (const cv::Exception&) {}
    }
    const size_t before = HeapInUse();
    const int loads = kSanitized ? 1 : 20;
    for (int i = 0; i < loads; ++i) {
        auto result = RaisesCvError([&] { cvLoadImage(path.c_str(), 1); }, -1, "cvLoadImage", "Inner function failed.");
        if (result) result = RaisesCvError([&] { cvLoadImageM(path.c_str(), 1); }, -1, "cvLoadImage", "Inner function failed.");
        if (!result) return result;
    }
    const size_t after = HeapInUse();
    if (!kSanitized && after > before + 1024)
        return ::testing::AssertionFailure() << "heap grew by " << (after - before) << " bytes over " << loads << " loads";
    return ::testing::AssertionSuccess();
}

// Above what the core's array header can describe (2 GiB of pixels).
TEST(ImageLoadErrors, HeaderClaimingAResultAbove2GiBRaisesInnerFunctionFailed) {
    TempDir folder;
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
    } rows[] = {
        {"claim.png", PngClaiming(40000, 20000)},
        {"claim.bmp", BmpClaiming(40000, 20000)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WriteBytes(folder.file(row.name), row.bytes);
        EXPECT_TRUE(RaisesInnerFailedAndLeaksNothing(folder.file(row.name)));
    }
}

// A result the core can describe but memory cannot take, under a limit on
// the address space; the same file's size in a small picture loads as usual.
TEST(ImageLoadErrors, ResultMemoryCannotTakeRaisesInnerFunctionFailed) {
    if (kSanitized) GTEST_SKIP() << "the sanitizers need the whole address space; run in the plain build";
    TempDir folder;
    const std::string path = folder.file("claim.png");
    WriteBytes(path, PngClaiming(30000, 20000));  // 1.8 GB of pixels
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit original = {};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &original), 0);
    rlimit lowered = original;
    lowered.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (512u << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &lowered), 0);
    EXPECT_TRUE(RaisesInnerFailedAndLeaksNothing(path));
    const std::string small = folder.file("small.png");
    ASSERT_TRUE(cv::imwrite(small, GradientBgr()));
    IplImage* image = cvLoadImage(small.c_str(), 1);
    EXPECT_NE(image, nullptr);
    cvReleaseImage(&image);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &original), 0);
}

}  // namespace
}  // namespace vislib::test
