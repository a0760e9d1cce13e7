// Common to all controls: place and size in the owner form's client area,
// tab order and tab stop.
#include <QWidget>

#include "vcl/controls.h"
#include "vcl/form.h"

// The base constructor has already put the control in its owner's list when these members are set
// up. The getters and setters capture this and read widget_ only when called, so widget_ may be
// initialised after them.
TControl::TControl(TComponent* Owner, QWidget* widget, bool tabStop)
    : TComponent(Owner),
      Left([this] { return widget_->x(); }, [this](int x) { widget_->move(x, widget_->y()); }),
      Top([this] { return widget_->y(); }, [this](int y) { widget_->move(widget_->x(), y); }),
      Width([this] { return widget_->width(); },
            [this](int width) {
                // The widget is resized before the hook runs, so an override of BoundsChanged sees
                // the new size.
                widget_->resize(width, widget_->height());
                BoundsChanged();
            }),
      Height([this] { return widget_->height(); },
             [this](int height) {
                 widget_->resize(widget_->width(), height);
                 BoundsChanged();
             }),
      TabOrder([this] { return tabOrder_; }, [this](int order) { tabOrder_ = order; }),
      TabStop([this] { return widget_->focusPolicy() == Qt::StrongFocus; },
              [this](bool stop) { widget_->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus); }),
      Enabled([this] { return widget_->isEnabled(); }, [this](bool enabled) { widget_->setEnabled(enabled); }),
      widget_(widget) {
    // With an owner that is not a form the widget stays without a parent. Qt hides a widget when
    // its parent is set, hence the show() below.
    if (auto* form = dynamic_cast<TForm*>(Owner)) widget_->setParent(form->Handle());
    TabStop = tabStop;
    widget_->show();  // shown with its form
}

TControl::~TControl() { delete widget_; }
