// The JPEG quality of saves: the quantisation tables written are libjpeg's
// baseline tables at the quality set, limited to 1..100, as cjpeg makes them.
// The default is checked first, before this process sets any quality. A
// save's own parameter list sets the quality of that save.
#include "image_fixtures.h"
#include "test_support.h"
#include "vislib.h"

namespace vislib::test {
namespace {

// The DQT segments' tables, each with its precision-and-id byte, in order.
std::vector<std::vector<unsigned char>> QuantisationTables(const std::vector<unsigned char>& jpeg) {
    std::vector<std::vector<unsigned char>> tables;
    size_t pos = 2;
    while (pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF && jpeg[pos + 1] != 0xDA) {
        const size_t length = (size_t{jpeg[pos + 2]} << 8) | jpeg[pos + 3];
        if (jpeg[pos + 1] == 0xDB) {
            for (size_t at = pos + 4; at < pos + 2 + length;) {
                const size_t size = 1 + ((jpeg[at] >> 4) ? 128 : 64);
                tables.emplace_back(jpeg.begin() + at, jpeg.begin() + at + size);
                at += size;
            }
        }
        pos += 2 + length;
    }
    return tables;
}

class JpegQuality : public ::testing::Test {
protected:
    void SetUp() override { WritePnm(folder.file("source.ppm"), GradientBgr()); }

    std::vector<std::vector<unsigned char>> SavedTables(const int* params = nullptr) {
        const std::string path = folder.file("saved.jpg");
        EXPECT_EQ(cvSaveImage(path.c_str(), image.get(), params), 1);
        return QuantisationTables(ReadBytes(path));
    }
    std::vector<std::vector<unsigned char>> CjpegTables(int quality) {
        const std::string path = folder.file("cjpeg.jpg");
        const std::string command = "/usr/bin/cjpeg -quality " + std::to_string(quality) + " -baseline " +
                                    folder.file("source.ppm") + " > " + path;
        EXPECT_EQ(std::system(command.c_str()), 0);
        return QuantisationTables(ReadBytes(path));
    }

    TempDir folder;
    const ImageHolder image = ImageOf(GradientBgr());
};

TEST_F(JpegQuality, Is95BeforeAnyCall) {
    const auto tables = SavedTables();
    EXPECT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables, CjpegTables(95));
}

TEST_F(JpegQuality, SetQualityIsLimitedAsLibjpegDoes) {
    const struct {
        int set;
        int libjpeg;
    } rows[] = {{0, 1}, {1, 1}, {50, 50}, {95, 95}, {100, 100}, {150, 100}, {-20, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE("quality " + std::to_string(row.set));
        cvSetJpegQuality(row.set);
        const auto tables = SavedTables();
        EXPECT_EQ(tables.size(), 2u);
        EXPECT_EQ(tables, CjpegTables(row.libjpeg));
    }
    EXPECT_NE(CjpegTables(1), CjpegTables(100));  // the rows tell qualities apart
    cvSetJpegQuality(95);
}

// A quality in the save's own parameter list is used for that save only;
// other parameters in the list are passed over.
TEST_F(JpegQuality, ParameterListSetsTheQualityOfThatSaveOnly) {
    cvSetJpegQuality(80);
    const struct {
        const char* name;
        std::vector<int> params;
        int libjpeg;
    } rows[] = {
        {"quality 30", {CV_IMWRITE_JPEG_QUALITY, 30, 0}, 30},
        {"after other parameters", {CV_IMWRITE_PXM_BINARY, 0, CV_IMWRITE_PNG_COMPRESSION, 9,
                                    CV_IMWRITE_JPEG_QUALITY, 60, 0}, 60},
        {"limited as libjpeg does", {CV_IMWRITE_JPEG_QUALITY, 0, 0}, 1},
        {"empty list", {0}, 80},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SavedTables(row.params.data()), CjpegTables(row.libjpeg));
        EXPECT_EQ(SavedTables(), CjpegTables(80));
    }
    cvSetJpegQuality(95);
}

}  // namespace
}  // namespace vislib::test
