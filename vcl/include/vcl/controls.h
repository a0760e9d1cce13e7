// The visible controls a form holds: push buttons, labels and radio buttons.
// Each control is a child widget of its owner form at the place and size the
// form file gives, in pixels of the form's client area.
#pragma once

#include <string>

#include "vcl/component.h"
#include "vcl/property.h"

class QWidget;
class QPushButton;
class QLabel;
class QRadioButton;

class TControl : public TComponent {
public:
    ~TControl() override;

    TProperty<int> Left;
    TProperty<int> Top;
    TProperty<int> Width;
    TProperty<int> Height;
    TProperty<int> TabOrder;   // place in the form's tab chain, 0 first
    TProperty<bool> TabStop;   // reached by the Tab key
    TProperty<bool> Enabled;

    QWidget* Handle() const { return widget_; }

protected:
    // The widget becomes a child of the owner form's client area.
    TControl(TComponent* Owner, QWidget* widget, bool tabStop);
    virtual void BoundsChanged() {}

private:
    QWidget* widget_;
    int tabOrder_ = 0;
};

class TButton : public TControl {
public:
    explicit TButton(TComponent* Owner);

    TProperty<std::string> Caption;
    TProperty<bool> Default;  // Enter anywhere on the form presses it
    TNotifyEvent OnClick;

    // What a click does: OnClick, with errors shown by the application.
    void Click();

private:
    QPushButton* button_;
    bool default_ = false;
};

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* Owner);

    TProperty<std::string> Caption;
    // Sized to its text: a longer caption widens the label, never the form.
    TProperty<bool> AutoSize;

private:
    void BoundsChanged() override;
    void FitToText();

    QLabel* label_;
    bool autoSize_ = true;
};

class TRadioButton : public TControl {
public:
    explicit TRadioButton(TComponent* Owner);

    TProperty<std::string> Caption;
    // The radio buttons of one form are one group: checking one clears the others.
    TProperty<bool> Checked;

private:
    QRadioButton* radio_;
};
