// Labels show their caption as plain text (a path is never read as markup).
// With AutoSize the label takes the size of its text, growing to the right
// past the form's edge if need be; the form keeps its size.
#include <QLabel>

#include "vcl/controls.h"

TLabel::TLabel(TComponent* Owner)
    : TControl(Owner, new QLabel, false),
      Caption([this] { return label_->text().toStdString(); },
              [this](const std::string& text) {
                  label_->setText(QString::fromStdString(text));
                  FitToText();
              }),
      AutoSize([this] { return autoSize_; },
               [this](bool autoSize) {
                   autoSize_ = autoSize;
                   FitToText();
               }),
      label_(static_cast<QLabel*>(Handle())) {
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_->setFocusPolicy(Qt::NoFocus);
}

void TLabel::BoundsChanged() { FitToText(); }

void TLabel::FitToText() {
    if (!autoSize_) return;
    label_->resize(label_->sizeHint());
}
