// The top-level window behind a TForm: the close query, Enter for the default
// button, and the first show at the outer size and place the form file gives.
#pragma once

#include <QColor>
#include <QPointer>
#include <QPushButton>
#include <QSize>
#include <QWidget>
#include <functional>
#include <optional>


namespace vcl {

class FormWidget : public QWidget {
public:
    FormWidget();

    std::function<bool()> closeQuery;  // true: the window may close
    std::function<void()> closed;

    // The size with the window frame; the client area is this less the frame
    // once the window system reports it, or more where the frame would cut
    // the controls off.
    void SetOuterSize(QSize size);
    void SetClientSize(QSize size);
    QSize OuterSize() const;
    void SetCentred(bool centred) { centred_ = centred; }
    bool Centred() const { return centred_; }
    void SetDefaultButton(QPushButton* button) { defaultButton_ = button; }

    // The form's colour (its Color), painted by the form itself and kept out
    // of its palette: a palette of a form's own gives each of its controls a
    // palette of its own, which the style's pixmap cache cannot share
    // between forms, so every form shown would leave new entries there for
    // as long as the program runs.
    void SetColor(QColor color);
    QColor Color() const { return color_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool FitKnownFrame();
    QSize HoldingControls(QSize client) const;
    void CentreOnScreen();

    std::optional<QSize> outerSize_;
    bool centred_ = false;
    bool shownBefore_ = false;
    bool framePending_ = false;  // shown, not yet fitted to a known frame
    QPointer<QPushButton> defaultButton_;
    QColor color_;
};

}  // namespace vcl
