// The window store: the settings file of organisation "OpenCV", application
// "HighGUI" in user scope, in QSettings' native format (on Linux the INI file
// $XDG_CONFIG_HOME/OpenCV/HighGUI.conf), group "Windows", one group per name.
//
// Names are percent-encoded so that any name ("/", "\", "=", spaces, accents)
// is one group. Each group also keeps "Order", a write sequence number, so
// that the entry written longest ago can be removed when the store is full.
// Every write is a read-modify-write under a lock file beside the store, so
// two programs storing windows at once lose no entry.
//
// A store, or a lock file, that is not a regular file (a FIFO, a device, a
// folder) is left alone like an unreadable store: opening a FIFO would wait
// for a writer that never comes, and a device may never end.
#include "windows/window_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vislib {

namespace {

constexpr const char* kGroup = "Windows";
constexpr const char* kOrderKey = "Order";
constexpr int kOutOfRange = 100;
constexpr int kLockWaitMs = 5000;
constexpr int kStaleLockMs = 10000;  // a program killed while storing
// Not "<file>.lock": QSettings takes that one itself while it writes.
constexpr const char* kOwnLockSuffix = ".windows-lock";
constexpr const char* kSettingsLockSuffix = ".lock";

struct Range {
    int low, high;
};
constexpr Range kPlaceRange{-200, 3000};  // Left, Top
constexpr Range kSizeRange{0, 3000};      // Width, Height

QSettings OpenStore() { return QSettings(WindowStorePath(), QSettings::IniFormat); }

// Percent-encoding never yields a lone "%", so it stands for the empty name
// (an empty group would put the keys into "Windows" itself).
QString EncodeName(const QString& name) {
    if (name.isEmpty()) return "%";
    return QString::fromLatin1(name.toUtf8().toPercentEncoding());
}

int ReadValue(const QSettings& store, const char* key, Range range) {
    bool isNumber = false;
    const qlonglong value = store.value(key).toLongLong(&isNumber);
    if (!isNumber || value < range.low || value > range.high) return kOutOfRange;
    return static_cast<int>(value);
}

// A write sequence number; an entry without a readable one counts as the
// oldest.
qlonglong ReadOrder(const QSettings& store, const QString& group) {
    bool isNumber = false;
    const qlonglong order = store.value(group + "/" + kOrderKey).toLongLong(&isNumber);
    return isNumber ? order : std::numeric_limits<qlonglong>::min();
}

struct Entry {
    qlonglong order;
    QString group;
};

// Every entry's order, each read once.
std::vector<Entry> ReadEntries(const QSettings& store) {
    std::vector<Entry> entries;
    for (const QString& group : store.childGroups()) entries.push_back({ReadOrder(store, group), group});
    return entries;
}

// The entries are renumbered 1, 2, ... in their order, oldest first, when
// the next number would not fit: a store whose numbers reached the largest
// one (written by hand, or damaged) keeps its entries' order.
qlonglong NextOrder(QSettings& store, std::vector<Entry>& entries) {
    const auto newest = std::max_element(entries.begin(), entries.end(),
                                         [](const Entry& a, const Entry& b) { return a.order < b.order; });
    if (newest == entries.end() || newest->order < 0) return 1;
    if (newest->order < std::numeric_limits<qlonglong>::max()) return newest->order + 1;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
    qlonglong order = 0;
    for (Entry& entry : entries) store.setValue(entry.group + "/" + kOrderKey, entry.order = ++order);
    return order + 1;
}

// Makes room for one new entry and returns its write sequence number. The
// entries written longest ago go in one pass, however many the store holds
// (one written by other programs, or grown by hand): each order is read
// once and the oldest are found by partitioning, not by a search per entry.
qlonglong MakeRoom(QSettings& store, const QString& newGroup) {
    std::vector<Entry> entries = ReadEntries(store);
    const bool isNew = std::none_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.group == newGroup; });
    const size_t kept = kMaxStoredWindows - 1;
    if (isNew && entries.size() > kept) {
        const auto firstKept = entries.end() - kept;
        std::nth_element(entries.begin(), firstKept, entries.end(),
                         [](const Entry& a, const Entry& b) { return a.order < b.order; });
        for (auto entry = entries.begin(); entry != firstKept; ++entry) store.remove(entry->group);
        entries.erase(entries.begin(), firstKept);
    }
    return NextOrder(store, entries);
}

// Absent, or a regular file (also through a symbolic link).
bool AbsentOrRegular(const QString& path) {
    struct stat status = {};
    if (stat(QFile::encodeName(path).constData(), &status) != 0) return errno == ENOENT;
    return S_ISREG(status.st_mode);
}

bool StoreUsable(const QString& path) {
    return AbsentOrRegular(path) && AbsentOrRegular(path + kOwnLockSuffix) &&
           AbsentOrRegular(path + kSettingsLockSuffix);
}

}  // namespace

namespace {

// The user's home folder: HOME, or when it is unset or empty (a service, a
// cron job, "env -i"), the password database's entry for the user, as
// glib-based programs take it; Qt alone would take "/".
QString HomeFolder() {
    const QByteArray home = qgetenv("HOME");
    if (!home.isEmpty()) return QFile::decodeName(home);
    long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(bufferSize > 0 ? bufferSize : 16384));
    passwd entry{};
    passwd* found = nullptr;
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE) buffer.resize(buffer.size() * 2);
    return found && found->pw_dir ? QFile::decodeName(found->pw_dir) : QString("/");
}

// XDG_CONFIG_HOME when it names an absolute folder (a relative one is
// ignored, as the base directory rules say), else ~/.config.
QString ConfigFolder() {
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    if (config.startsWith('/')) return QFile::decodeName(config);
    return HomeFolder() + "/.config";
}

}  // namespace

// Where QSettings keeps a user's settings of organisation "OpenCV",
// application "HighGUI", worked out here rather than by QSettings, which
// fixes it at its first use in the process and without a HOME takes "/".
QString WindowStorePath() { return ConfigFolder() + "/OpenCV/HighGUI.conf"; }

std::optional<QRect> LoadWindowPlace(const QString& name) {
    if (!StoreUsable(WindowStorePath())) return std::nullopt;
    QSettings store = OpenStore();
    if (store.status() != QSettings::NoError) return std::nullopt;
    store.beginGroup(kGroup);
    if (!store.childGroups().contains(EncodeName(name))) return std::nullopt;
    store.beginGroup(EncodeName(name));
    return QRect(ReadValue(store, "Left", kPlaceRange), ReadValue(store, "Top", kPlaceRange),
                 ReadValue(store, "Width", kSizeRange), ReadValue(store, "Height", kSizeRange));
}

namespace {

// One entry written under the store's lock; without a place the stored one stays.
void WriteEntry(const QString& name, const std::optional<QPoint>& place, const QSize& size) {
    const QString path = WindowStorePath();
    if (!StoreUsable(path) || !QDir().mkpath(QFileInfo(path).absolutePath())) return;
    QLockFile lock(path + kOwnLockSuffix);
    lock.setStaleLockTime(kStaleLockMs);
    if (!lock.tryLock(kLockWaitMs)) return;
    if (!StoreUsable(path)) return;  // made meanwhile by another program

    // Made after the lock is held, so it reads what other programs wrote.
    QSettings store = OpenStore();
    if (store.status() != QSettings::NoError) return;
    store.beginGroup(kGroup);
    const QString group = EncodeName(name);
    const qlonglong order = MakeRoom(store, group);
    store.beginGroup(group);
    if (place) {
        store.setValue("Left", place->x());
        store.setValue("Top", place->y());
    }
    store.setValue("Width", size.width());
    store.setValue("Height", size.height());
    store.setValue(kOrderKey, order);
    store.endGroup();
    store.endGroup();
    store.sync();
}

}  // namespace

void StoreWindowPlace(const QString& name, const QRect& frame) { WriteEntry(name, frame.topLeft(), frame.size()); }

void StoreWindowSize(const QString& name, const QSize& size) { WriteEntry(name, std::nullopt, size); }

}  // namespace vislib
