// The window store: QSettings in its native format, user scope, organisation
// "OpenCV", application "HighGUI" (on Linux the INI file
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
#include <QStandardPaths>

#include <cerrno>
#include <limits>

#include <sys/stat.h>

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

QSettings OpenStore() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "OpenCV", "HighGUI");
}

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

qlonglong ReadOrder(const QSettings& store, const QString& group) {
    bool isNumber = false;
    const qlonglong order = store.value(group + "/" + kOrderKey).toLongLong(&isNumber);
    return isNumber ? order : std::numeric_limits<qlonglong>::min();
}

// Makes room for one new entry; returns the next write sequence number.
qlonglong RemoveOldestWhileFull(QSettings& store, const QString& newGroup) {
    QStringList groups = store.childGroups();
    qlonglong lastOrder = 0;
    for (const QString& group : groups) lastOrder = std::max(lastOrder, ReadOrder(store, group));
    if (groups.contains(newGroup)) return lastOrder + 1;
    while (groups.size() >= kMaxStoredWindows) {
        auto oldest = std::min_element(groups.begin(), groups.end(), [&](const QString& a, const QString& b) {
            return ReadOrder(store, a) < ReadOrder(store, b);
        });
        store.remove(*oldest);
        groups.erase(oldest);
    }
    return lastOrder + 1;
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

// Where QSettings keeps the store, worked out without making one: making
// one reads the file.
QString WindowStorePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/OpenCV/HighGUI.conf";
}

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
    const qlonglong order = RemoveOldestWhileFull(store, group);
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
