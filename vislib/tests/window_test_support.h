// Support for the image-window tests: the window store in a folder of the
// test process's own (the settings fix their paths at first use, so it is set
// once, before any), emptied for each test; images made and pictures read back.
#pragma once

#include "qtapp/application_object.h"
#include "test_support.h"
#include "vislib.h"
#include "windows/window_store.h"

#include <QBackingStore>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cstdlib>
#include <vector>

namespace vislib::test {

// XDG_CONFIG_HOME of this test process.
inline const TempDir& ConfigHome() {
    static TempDir* home = [] {
        auto* dir = new TempDir;  // kept: the store is written at process end too
        setenv("XDG_CONFIG_HOME", dir->path().c_str(), 1);
        return dir;
    }();
    return *home;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ConfigHome();
        QFile::remove(WindowStorePath());
        qtapp::EnsureApplication();
    }
    void TearDown() override {
        cvDestroyAllWindows();
        QFile::remove(WindowStorePath());
    }
};

// The picture area of the window as painted now.
inline QImage GrabPicture(const char* name) {
    auto* area = static_cast<QWidget*>(cvGetWindowHandle(name));
    return area ? area->grab().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

inline QWidget* Frame(const char* name) {
    auto* area = static_cast<QWidget*>(cvGetWindowHandle(name));
    return area ? area->window() : nullptr;
}

// The picture area of the window as its last repaint left it in the window's
// backing store, in device pixels (what the window system is given to show).
inline QImage BackingStorePicture(const char* name) {
    auto* area = static_cast<QWidget*>(cvGetWindowHandle(name));
    QBackingStore* store = area ? area->window()->backingStore() : nullptr;
    if (!store || store->paintDevice()->devType() != QInternal::Image) return {};
    const auto* pixels = static_cast<const QImage*>(store->paintDevice());
    const qreal ratio = area->devicePixelRatioF();
    const QRectF place(QPointF(area->mapTo(area->window(), QPoint(0, 0))) * ratio, QSizeF(area->size()) * ratio);
    return pixels->copy(place.toRect()).convertToFormat(QImage::Format_RGB32);
}

// What QPainter::drawImage draws of the picture stretched over the place
// without smoothing, onto black.
inline QImage DrawnByQPainter(const QImage& picture, QSize targetSize, const QRect& place) {
    QImage target(targetSize, QImage::Format_RGB32);
    target.fill(Qt::black);
    QPainter painter(&target);
    painter.drawImage(place, picture);
    return target;
}

// Equal sizes and pixels; else the first pixel where they differ.
inline ::testing::AssertionResult SamePixels(const QImage& have, const QImage& want) {
    if (have.size() != want.size())
        return ::testing::AssertionFailure() << "size " << have.width() << " x " << have.height() << ", want "
                                             << want.width() << " x " << want.height();
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            if (have.pixel(x, y) != want.pixel(x, y))
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << "): have 0x" << QString::number(have.pixel(x, y), 16).toStdString()
                       << ", want 0x" << QString::number(want.pixel(x, y), 16).toStdString();
    return ::testing::AssertionSuccess();
}

}  // namespace vislib::test
