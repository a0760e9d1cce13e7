// The window store: where each named image window was when it was last
// destroyed, kept per user across runs.
#pragma once

#include <QRect>
#include <QString>

#include <optional>

namespace vislib {

// First use of a name: an outer frame of this size where the window system puts it.
inline constexpr int kDefaultFrameSize = 320;  // pixels
inline constexpr int kMaxStoredWindows = 100;

// The stored outer frame of the window "name", each value out of range
// replaced by 100; nothing when the name has no entry or the store cannot be
// read.
std::optional<QRect> LoadWindowPlace(const QString& name);

// Stores the outer frame of the window "name". When the name is new and the
// store is full, the entry written longest ago goes first. A store that
// cannot be locked or written is left as it was.
void StoreWindowPlace(const QString& name, const QRect& frame);

// Stores only the outer size of the window "name", for a window system that
// places windows itself: a stored place stays as it was, a new entry has none.
void StoreWindowSize(const QString& name, const QSize& size);

// The settings file (for tests and the lock beside it).
QString WindowStorePath();

}  // namespace vislib
