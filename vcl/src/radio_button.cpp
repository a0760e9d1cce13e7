// Radio buttons: Qt makes sibling radio buttons exclusive, and all of a
// form's controls are siblings, so one form is one group.
#include <QRadioButton>

#include "vcl/controls.h"

TRadioButton::TRadioButton(TComponent* Owner)
    : TControl(Owner, new QRadioButton, false),
      Caption([this] { return radio_->text().toStdString(); },
              [this](const std::string& text) { radio_->setText(QString::fromStdString(text)); }),
      Checked([this] { return radio_->isChecked(); }, [this](bool checked) { radio_->setChecked(checked); }),
      radio_(static_cast<QRadioButton*>(Handle())) {}
