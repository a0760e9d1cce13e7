// An image window: an outer frame titled with the window's name holding
// trackbar rows above a picture area. The picture area shows the window's own
// copy of the last image given, stretched to the area without smoothing
// (flag 0) or at one device pixel per picture pixel, the frame following it
// (autosize). Sizes and places are logical pixels; pictures and mouse
// positions are in device and picture pixels.
#pragma once

#include "windows/picture.h"
#include "windows/picture_paint.h"
#include "vislib.h"

#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QSlider;
class QVBoxLayout;

namespace vislib {

class ImageWindow;

// The area that shows the picture and reports the mouse in picture pixels.
class PictureArea : public QWidget {
public:
    PictureArea(ImageWindow* window, PictureFit fit);
    // Takes a copy of the image; false when it cannot be shown.
    bool Show(const CvArr* image);
    // The logical size that shows the whole picture at one device pixel per pixel.
    QSize FittedSize() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }  // Tab is a character here

private:
    bool DispatchWithHooks(QEvent* event);
    void ReportMouse(int eventCode, QMouseEvent* event);

    ImageWindow* window_;
    PictureFit fit_;
    Picture picture_;  // null until the first image
};

// What an image window needs from its owner, given at construction: where a
// character typed into it goes, and who removes it once the user closed it.
struct WindowOwner {
    std::function<void(int code)> keyTyped;
    std::function<void(ImageWindow* window)> closedByUser;
};

class ImageWindow : public QWidget {
public:
    ImageWindow(const std::string& name, int flags, WindowOwner owner);
    ~ImageWindow() override;

    const std::string& Name() const { return name_; }
    PictureArea* Picture() { return picture_; }

    // Outer frame: where it opens, where it is (also after the window system
    // has let it go, for the store at process end).
    void OpenAt(const std::optional<QRect>& storedFrame);
    QRect OuterRect();
    QRect LastOuterRect() const { return lastOuterRect_; }

    void ShowImage(const CvArr* image);
    void ResizePicture(int width, int height);
    void MoveFrame(int x, int y);

    int CreateTrackbar(const char* name, int* value, int count, CvTrackbarCallback onChange);
    int TrackbarPos(const char* name) const;
    void SetTrackbarPos(const char* name, int pos);

    void SetMouseCallback(CvMouseCallback onMouse, void* param);
    void ReportMouse(int eventCode, int x, int y, int flags);

    // Destroyed while in use: hidden, and no callback of the caller's nor
    // variable of theirs is reached from here on.
    void Retire();
    bool IsRetired() const { return retired_; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override { PassToPicture(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { PassToPicture(event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { PassToPicture(event); }
    void mouseMoveEvent(QMouseEvent* event) override { PassToPicture(event); }
    bool focusNextPrevChild(bool) override { return false; }

private:
    void PassToPicture(QMouseEvent* event);
    struct Trackbar {
        std::string name;
        QSlider* slider;
        int* value;  // the caller's, may be null
        CvTrackbarCallback onChange;
    };
    Trackbar* FindTrackbar(const char* name);
    const Trackbar* FindTrackbar(const char* name) const;
    void TrackbarMoved(const std::string& name, int pos);
    void RememberFrame();
    void ApplyPendingFrameSize();
    void ApplyPendingFramePlace();
    void PlaceFrame(QPoint corner, QSize client);
    void SendPlace(QPoint corner, QSize client);
    void FrameMayHaveChanged();
    void ResizeClient(QSize client);

    std::string name_;
    bool autosize_;
    WindowOwner owner_;
    QVBoxLayout* layout_;
    PictureArea* picture_;
    std::vector<Trackbar> trackbars_;
    CvMouseCallback onMouse_ = nullptr;
    void* mouseParam_ = nullptr;
    bool closing_ = false;
    bool retired_ = false;
    bool placing_ = false;                      // inside a request for a place
    QRect lastOuterRect_;                         // outer, as last seen
    std::optional<QSize> pendingFrameSize_;  // outer size to reach once the frame is known
    std::optional<QPoint> pendingFramePlace_;  // frame's top-left to reach once the frame is known
    std::optional<QPoint> placeAsked_;         // frame's top-left asked for, until the window system answers
    QSize askedClientSize_;                    // the library's last resize; empty before any
};

// The hooks of cvSetPreprocessFuncWin32 and cvSetPostprocessFuncWin32 on the
// events of every picture area; null removes one.
void SetPreprocessHook(CvWin32WindowCallback hook);
void SetPostprocessHook(CvWin32WindowCallback hook);

}  // namespace vislib
