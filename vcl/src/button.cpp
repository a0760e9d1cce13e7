// Push buttons: a click (mouse, Space, or Enter as the default button) runs
// OnClick at the event boundary, where errors are shown.
#include <QPushButton>

#include "form_widget.h"
#include "vcl/application.h"
#include "vcl/controls.h"
#include "vcl/form.h"

TButton::TButton(TComponent* Owner)
    : TControl(Owner, new QPushButton, true),
      Caption([this] { return button_->text().toStdString(); },
              [this](const std::string& text) { button_->setText(QString::fromStdString(text)); }),
      Default([this] { return default_; },
              [this](bool isDefault) {
                  default_ = isDefault;
                  button_->setDefault(isDefault);
                  if (auto* form = dynamic_cast<TForm*>(this->Owner()))
                      form->Window()->SetDefaultButton(isDefault ? button_ : nullptr);
              }),
      button_(static_cast<QPushButton*>(Handle())) {
    QObject::connect(button_, &QPushButton::clicked, button_, [this] { Click(); });
}

void TButton::Click() {
    if (OnClick) vcl::Dispatch([this] { OnClick(this); });
}
