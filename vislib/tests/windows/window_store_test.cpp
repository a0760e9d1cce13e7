// The window store: places kept per name across windows and processes,
// values out of range, the oldest entry dropped, any name, a broken store,
// and two programs writing at once.
#include "window_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vislib::test;
using vislib::LoadWindowPlace;
using vislib::StoreWindowPlace;
using vislib::StoreWindowSize;

namespace {

// Its value is the prefix for the child's names, so that two writers never store the same one.
constexpr const char* kWriterVariable = "VISLIB_STORE_WRITER";
// Two writers make 100 names, exactly as many as the store keeps. With more, old entries would be
// dropped and look like lost ones.
constexpr int kNamesPerWriter = 50;

// Started as a child of this test with kWriterVariable set: stores its 50
// names and leaves before any test runs.
const bool writerRan = [] {
    // Runs while the program's globals are initialised, before main. In a normal run the variable
    // is not set and the tests go ahead.
    const char* prefix = std::getenv(kWriterVariable);
    if (!prefix) return false;
    for (int i = 0; i < kNamesPerWriter; ++i)
        StoreWindowPlace(QString("%1 %2").arg(prefix).arg(i), QRect(i, i, 200 + i, 300 + i));
    // Ends the process at once, without destructors or exit handlers, and with the code 0 that the
    // parent checks.
    std::_Exit(0);
}();

constexpr const char* kOpenerVariable = "VISLIB_STORE_OPENER";

// Started as a child with kOpenerVariable set: opens and destroys a window
// twice, so the store is read and written, and leaves.
const bool openerRan = [] {
    if (!std::getenv(kOpenerVariable)) return false;
    for (int i = 0; i < 2; ++i) {
        cvNamedWindow("opener", 0);
        cvDestroyWindow("opener");
    }
    // Reached only if neither opening nor closing waited for ever on the store; the parent tells
    // this by the child finishing with 0.
    std::_Exit(0);
}();

// Reads the INI file itself rather than asking the library, so it counts the entries really
// stored: one group below "Windows" for each name.
QStringList StoredGroups() {
    QSettings file(vislib::WindowStorePath(), QSettings::IniFormat);
    file.beginGroup("Windows");
    return file.childGroups();
}

// A store written as another program, or a hand, may leave it: entry
// "w<i>" at order orders[i] (a QVariant, so that damaged orders can be given).
void WriteStore(const std::vector<QVariant>& orders) {
    QSettings file(vislib::WindowStorePath(), QSettings::IniFormat);
    file.beginGroup("Windows");
    for (size_t i = 0; i < orders.size(); ++i) {
        file.beginGroup(QString("w%1").arg(i));
        for (const char* key : {"Left", "Top", "Width", "Height"}) file.setValue(key, 10);
        file.setValue("Order", orders[i]);
        file.endGroup();
    }
    file.endGroup();
    file.sync();
}

}  // namespace

TEST_F(WindowTest, FirstWindowOfANameHasA320Frame) {
    cvNamedWindow("fresh", 0);
    EXPECT_EQ(Frame("fresh")->frameGeometry().size(), QSize(320, 320));
    // Opening a window writes no entry; its place is stored when it goes.
    EXPECT_FALSE(LoadWindowPlace("fresh"));
}

TEST_F(WindowTest, DestroyedWindowReopensWhereItWas) {
    for (int flags : {0, CV_WINDOW_AUTOSIZE}) {
        SCOPED_TRACE(flags);
        cvNamedWindow("placed", flags);
        cvMoveWindow("placed", 120, 80);
        // Resizes the frame directly, because cvResizeWindow leaves autosize windows as they are.
        Frame("placed")->resize(250, 150);  // as the user would
        QCoreApplication::processEvents();
        const QRect frame = Frame("placed")->frameGeometry();
        cvDestroyWindow("placed");
        EXPECT_EQ(LoadWindowPlace("placed"), std::optional<QRect>(frame));

        // No picture has been shown, so an autosize window too has to take its size from the
        // store.
        cvNamedWindow("placed", flags);
        EXPECT_EQ(Frame("placed")->frameGeometry(), frame);
        cvDestroyWindow("placed");
    }
}

TEST_F(WindowTest, ValuesOutOfRangeBecome100) {
    struct Row {
        const char* name;
        QRect stored, want;
    };
    // Left and top may be -200 to 3000, width and height 0 to 3000, limits included; the first row
    // sits on all of them. A value outside becomes 100, not the nearest limit, so a width of -1
    // gives 100 and not 0. The other three values are kept.
    const Row rows[] = {
        {"in range", QRect(-200, 3000, 0, 3000), QRect(-200, 3000, 0, 3000)},
        {"left low", QRect(-201, 5, 10, 10), QRect(100, 5, 10, 10)},
        {"left high", QRect(3001, 5, 10, 10), QRect(100, 5, 10, 10)},
        {"top low", QRect(5, -201, 10, 10), QRect(5, 100, 10, 10)},
        {"top high", QRect(5, 3001, 10, 10), QRect(5, 100, 10, 10)},
        {"width low", QRect(5, 5, -1, 10), QRect(5, 5, 100, 10)},
        {"width high", QRect(5, 5, 3001, 10), QRect(5, 5, 100, 10)},
        {"height low", QRect(5, 5, 10, -1), QRect(5, 5, 10, 100)},
        {"height high", QRect(5, 5, 10, 3001), QRect(5, 5, 10, 100)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Storing and loading are tested as a pair, so this doesn't show which of the two replaces
        // the value.
        StoreWindowPlace(row.name, row.stored);
        EXPECT_EQ(LoadWindowPlace(row.name), std::optional<QRect>(row.want));
    }
}

// For a window system that places windows itself: the size is new, the place
// is what an earlier run stored, and a name without one gets none.
TEST_F(WindowTest, StoringOnlyTheSizeKeepsTheStoredPlace) {
    StoreWindowPlace("placed before", QRect(300, 200, 320, 320));
    // Only 320 x 320 is replaced; the corner (300, 200) stays from the call before.
    StoreWindowSize("placed before", QSize(400, 250));
    EXPECT_EQ(LoadWindowPlace("placed before"), std::optional<QRect>(QRect(300, 200, 400, 250)));

    StoreWindowSize("never placed", QSize(400, 250));
    // Looks into the file, since the point is which keys are absent. The name's space is written
    // as %20 in its group.
    QSettings file(vislib::WindowStorePath(), QSettings::IniFormat);
    file.beginGroup("Windows/never%20placed");
    // The whole list is compared, so any key for a place would fail the test.
    EXPECT_EQ(file.childKeys(), QStringList({"Height", "Order", "Width"}));
}

TEST_F(WindowTest, HundredAndFirstNameRemovesTheOneWrittenLongestAgo) {
    for (int i = 0; i < 100; ++i) StoreWindowPlace(QString("w%1").arg(i), QRect(i, 0, 10, 10));
    // Writing a name again adds no entry but moves it to the end of the line. That leaves w1 as
    // the oldest, so w1 and not w0 has to make room for w100.
    StoreWindowPlace("w0", QRect(1, 1, 10, 10));  // rewritten: now the newest
    StoreWindowPlace("w100", QRect(0, 0, 10, 10));
    EXPECT_EQ(StoredGroups().size(), 100);
    EXPECT_TRUE(LoadWindowPlace("w0"));
    EXPECT_FALSE(LoadWindowPlace("w1"));
    EXPECT_TRUE(LoadWindowPlace("w2"));
    EXPECT_TRUE(LoadWindowPlace("w100"));
}

// A store far beyond the limit (grown by hand, or by another program) is
// cut back to the newest entries in one write; entries whose order is not a
// number count as the oldest.
TEST_F(WindowTest, ABigStoreKeepsItsNewestEntries) {
    constexpr int kEntries = 10000;
    std::vector<QVariant> orders;
    for (int i = 0; i < kEntries; ++i) orders.push_back(qlonglong(i) * 7919 % kEntries - 5000);  // shuffled, some negative
    orders[3] = "damaged";
    orders[4] = QVariant();
    WriteStore(orders);

    StoreWindowPlace("new", QRect(1, 2, 30, 40));
    QStringList want{"new"};
    for (int i = 0; i < kEntries; ++i)
        if (orders[size_t(i)].toLongLong() >= 5000 - 99) want << QString("w%1").arg(i);
    QStringList have = StoredGroups();
    have.sort();
    want.sort();
    EXPECT_EQ(have, want);
    EXPECT_EQ(LoadWindowPlace("new"), std::optional<QRect>(QRect(1, 2, 30, 40)));
}

// An order at the largest number there is: the entries are numbered afresh,
// oldest first, and a window stored after it is still the newest.
TEST_F(WindowTest, AnOrderAtTheLargestNumberKeepsTheNewestWindowLast) {
    std::vector<QVariant> orders;
    for (int i = 0; i < 99; ++i) orders.push_back(i);
    orders.push_back(std::numeric_limits<qlonglong>::max());
    WriteStore(orders);

    StoreWindowPlace("first after", QRect(0, 0, 10, 10));
    StoreWindowPlace("second after", QRect(0, 0, 10, 10));
    EXPECT_EQ(StoredGroups().size(), 100);
    EXPECT_FALSE(LoadWindowPlace("w0"));
    EXPECT_FALSE(LoadWindowPlace("w1"));
    EXPECT_TRUE(LoadWindowPlace("w2"));
    EXPECT_TRUE(LoadWindowPlace("w99"));
    EXPECT_TRUE(LoadWindowPlace("first after")) << "the newest but one went first";
    EXPECT_TRUE(LoadWindowPlace("second after"));
}

// Where the store goes: XDG_CONFIG_HOME when absolute, else ~/.config, the
// home folder taken from the password database when HOME is unset or empty.
TEST_F(WindowTest, StorePathFollowsTheConfigFolderAndTheUsersHome) {
    const std::string saved = std::getenv("XDG_CONFIG_HOME");
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    const std::string own = user->pw_dir;
    const struct {
        const char* name;
        const char* home;    // null: unset
        const char* config;  // null: unset
        std::string want;
    } rows[] = {
        {"config folder", "/home/someone", "/tmp/config", "/tmp/config"},
        {"config folder, no home", nullptr, "/tmp/config", "/tmp/config"},
        {"home", "/home/someone", nullptr, "/home/someone/.config"},
        {"relative config folder", "/home/someone", "config", "/home/someone/.config"},
        {"no home", nullptr, nullptr, own + "/.config"},
        {"empty home", "", "", own + "/.config"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const char* home = std::getenv("HOME");
        const std::string savedHome = home ? home : "";
        row.home ? setenv("HOME", row.home, 1) : unsetenv("HOME");
        row.config ? setenv("XDG_CONFIG_HOME", row.config, 1) : unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(vislib::WindowStorePath().toStdString(), row.want + "/OpenCV/HighGUI.conf");
        home ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
    }
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

TEST_F(WindowTest, AnyNameIsAnEntryOfItsOwn) {
    // Names that could get mixed up in the file: QSettings takes slashes as separators between
    // groups, "=" has a meaning in INI files, "%2F" looks like an escaped slash, and "Windows" is
    // the name of the group around them all.
    const char* names[] = {"a/b", "a\\b", "a", "b", "a=b", "a b", "Vídeo ñ", "", "%", "%2F", "Windows"};
    int i = 0;
    // Each name gets a rectangle of its own, such as (2, 2, 12, 10) for "a", so reading another
    // name's entry shows up below.
    for (const char* name : names) StoreWindowPlace(QString::fromUtf8(name), QRect(i, i, 10 + i, 10)), ++i;
    // Only groups directly below "Windows" are counted. If "a/b" were stored as b inside a, it
    // would share the group of "a" and the count would fall short.
    EXPECT_EQ(StoredGroups().size(), static_cast<int>(std::size(names)));
    i = 0;
    for (const char* name : names) {
        EXPECT_EQ(LoadWindowPlace(QString::fromUtf8(name)), std::optional<QRect>(QRect(i, i, 10 + i, 10)))
            << "name \"" << name << "\"";
        ++i;
    }
}

TEST_F(WindowTest, BrokenStoreStillLetsWindowsOpen) {
    const std::filesystem::path path = vislib::WindowStorePath().toStdString();
    // The rows write to the path themselves, so its folder must exist before the library has
    // stored anything.
    std::filesystem::create_directories(path.parent_path());
    struct Row {
        const char* name;
        std::function<void()> breakStore;
        std::function<void()> repair;
    };
    const Row rows[] = {
        {"garbage",
         [&] {
             std::ofstream(path, std::ios::binary) << "[Windows\n\x01\x02=\xff\xfe[[]]\n%%%=\n"
                                                   << std::string(300, '\0') << "[Windows/broken]\nLeft=x\n";
         },
         [&] { std::filesystem::remove(path); }},
        // A folder in the file's place: unreadable and unwritable, even for root.
        {"not a file", [&] { std::filesystem::create_directory(path); },
         [&] { std::filesystem::remove_all(path); }},
        {"read-only",
         [&] {
             std::ofstream(path) << "[Windows]\n";
             // Only after writing, as the file can't be opened for writing without the permission,
             // unless by root.
             std::filesystem::permissions(path, std::filesystem::perms::owner_read);
         },
         [&] { std::filesystem::remove(path); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.breakStore();
        EXPECT_EQ(cvNamedWindow("sturdy", 0), 1);
        // Nothing usable is stored, so the window gets the size of a new name. The second opening
        // below checks only that it succeeds, because closing the first may have written a place.
        EXPECT_EQ(Frame("sturdy")->frameGeometry().size(), QSize(320, 320));
        cvDestroyWindow("sturdy");
        EXPECT_EQ(cvNamedWindow("sturdy", 0), 1);
        cvDestroyWindow("sturdy");
        // Clears the path for the next row. Removing a read-only file works because that depends
        // on the folder's permissions, not the file's.
        row.repair();
    }
}

TEST_F(WindowTest, TwoProgramsStoringAtOnceLoseNoEntry) {
    QProcess writers[2];
    for (int i = 0; i < 2; ++i) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kWriterVariable, QString("writer%1").arg(i));
        writers[i].setProcessEnvironment(environment);
        writers[i].setProgram(QCoreApplication::applicationFilePath());
    }
    // Both are started before either is waited for; waiting in the same loop would run them one
    // after the other and never let them compete.
    for (QProcess& writer : writers) writer.start();
    for (QProcess& writer : writers) {
        ASSERT_TRUE(writer.waitForFinished(60000));
        EXPECT_EQ(writer.exitCode(), 0);
    }
    // A writer that saved over the other's changes would leave fewer than 100.
    EXPECT_EQ(StoredGroups().size(), 100);
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < kNamesPerWriter; ++i)
            EXPECT_EQ(LoadWindowPlace(QString("writer%1 %2").arg(w).arg(i)),
                      std::optional<QRect>(QRect(i, i, 200 + i, 300 + i)))
                << "writer " << w << " name " << i;
}

// A FIFO or a device where the store or its lock would be: windows open and
// close in a child that must finish, and what is there stays untouched.
TEST_F(WindowTest, StoreThatIsNoRegularFileIsLeftAloneWithoutWaiting) {
    const std::filesystem::path store = vislib::WindowStorePath().toStdString();
    std::filesystem::create_directories(store.parent_path());
    const struct {
        const char* name;
        std::filesystem::path path;
        bool fifo;  // else a link to a device that never ends
    } rows[] = {
        {"fifo as the store", store, true},
        {"device as the store", store, false},
        {"fifo as the lock", store.string() + ".windows-lock", true},
        {"fifo as the settings' lock", store.string() + ".lock", true},
    };
    // A row's ASSERT ends that row only: every row is reported.
    const auto checkRow = [&](const std::filesystem::path& path, bool fifo) {
        if (fifo)
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        else
            std::filesystem::create_symlink("/dev/zero", path);
        const auto kind = std::filesystem::symlink_status(path).type();

        QProcess opener;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kOpenerVariable, "1");
        opener.setProcessEnvironment(environment);
        opener.start(QCoreApplication::applicationFilePath(), QStringList());
        const bool finished = opener.waitForFinished(20000);
        if (!finished) opener.kill();
        opener.waitForFinished();
        EXPECT_TRUE(finished) << "the child waited on the store";
        EXPECT_EQ(opener.exitCode(), 0);
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), kind);
        std::filesystem::remove(path);
        EXPECT_FALSE(std::filesystem::exists(store)) << "a store was written beside it";
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        checkRow(row.path, row.fifo);
        std::filesystem::remove(store);
    }
}
