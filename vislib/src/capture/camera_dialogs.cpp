// The four camera dialogs. Each shows what the device offers through the
// device edge and says so plainly when it offers nothing; none of them is
// parented to the capture window, so releasing the capture cannot pull a
// dialog from under its own event loop. After the loop each looks at its link
// before it touches the device: a release during the loop has cut it.
#include "capture/camera_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "qtapp/application_object.h"
#include "capture/camera_device.h"

namespace vislib {
namespace {

constexpr const char* kNoFormats = "This device offers no video formats.";
constexpr const char* kNoSourceControls = "This device offers no video source settings.";
constexpr const char* kNoCompressionControls = "This device offers no compression settings.";
constexpr const char* kNoDisplaySettings = "This capture offers no display settings.";

QString FourccText(uint32_t fourcc) {
    QString text;
    for (int shift = 0; shift < 32; shift += 8) text += QChar(char((fourcc >> shift) & 0xFF));
    return text.trimmed();
}

QString SizeText(const FrameSize& size) { return QString("%1 x %2").arg(size.width).arg(size.height); }

// A dialog with its title, object name, a body layout and OK (and Cancel),
// attached to its link so that a release can close it.
struct DialogFrame {
    QDialog dialog;
    QVBoxLayout* body;

    DialogFrame(const char* title, const char* objectName, bool withCancel, DialogLink& link) {
        link.Attach(&dialog);
        dialog.setWindowTitle(title);
        dialog.setObjectName(objectName);
        auto* layout = new QVBoxLayout(&dialog);
        body = new QVBoxLayout;
        layout->addLayout(body);
        auto buttons = QDialogButtonBox::Ok | (withCancel ? QDialogButtonBox::Cancel : QDialogButtonBox::NoButton);
        auto* box = new QDialogButtonBox(buttons);
        QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(box);
    }
    void Say(const char* text) {
        auto* label = new QLabel(text);
        label->setObjectName("statement");
        body->addWidget(label);
    }
};

// ---- Format -----------------------------------------------------------------

int RunFormatDialog(DialogLink& link) {
    CameraDevice& device = *link.Device();
    DialogFrame frame("Video Format", "vislibFormatDialog", true, link);
    const std::vector<PixelFormat> formats = device.PixelFormats();
    if (formats.empty()) {
        frame.Say(kNoFormats);
        frame.dialog.exec();
        return link.Device() ? 1 : 0;
    }
    const StreamFormat current = device.CurrentFormat();
    auto* form = new QFormLayout;
    auto* formatBox = new QComboBox;
    formatBox->setObjectName("pixelFormat");
    auto* sizeBox = new QComboBox;
    sizeBox->setObjectName("frameSize");
    form->addRow("Pixel format:", formatBox);
    form->addRow("Frame size:", sizeBox);
    frame.body->addLayout(form);

    const auto listSizes = [&](int formatIndex) {
        sizeBox->clear();
        if (formatIndex < 0) return;
        for (const FrameSize& size : formats[size_t(formatIndex)].frameSizes) {
            sizeBox->addItem(SizeText(size));
            if (size == current.size) sizeBox->setCurrentIndex(sizeBox->count() - 1);
        }
    };
    for (const PixelFormat& format : formats)
        formatBox->addItem(QString("%1 (%2)").arg(QString::fromStdString(format.description), FourccText(format.fourcc)));
    for (size_t i = 0; i < formats.size(); ++i)
        if (formats[i].fourcc == current.fourcc) formatBox->setCurrentIndex(int(i));
    listSizes(formatBox->currentIndex());
    QObject::connect(formatBox, &QComboBox::currentIndexChanged, sizeBox, listSizes);

    const bool accepted = frame.dialog.exec() == QDialog::Accepted;
    if (!link.Device()) return 0;
    if (!accepted) return 1;
    const int formatIndex = formatBox->currentIndex();
    const int sizeIndex = sizeBox->currentIndex();
    if (formatIndex < 0 || sizeIndex < 0) return 1;
    const PixelFormat& chosen = formats[size_t(formatIndex)];
    const StreamFormat wanted{chosen.fourcc, chosen.frameSizes[size_t(sizeIndex)]};
    if (!(wanted == current)) device.ApplyFormat(wanted);
    return 1;
}

// ---- Source and compression: one widget per control -------------------------

// Applies each change at once and remembers the first value of every control
// it touched, so that Cancel can put them back: the last touched first, so
// that a control an automatic mode governs gets its value back before the
// mode comes back on. After each change the widgets follow the device's
// flags: turning an automatic mode off makes the controls it governed active.
class LiveControls {
public:
    explicit LiveControls(CameraDevice& device) : device_(device) {}

    void Show(const CameraControl& control, QWidget* widget) {
        widgets_[control.id] = widget;
        Enable(control, widget);
    }
    void Set(const CameraControl& control, int value) {
        const auto touched = [&](const auto& entry) { return entry.first == control.id; };
        if (std::none_of(original_.begin(), original_.end(), touched)) original_.emplace_back(control.id, control.value);
        device_.SetControl(control.id, value);
        Refresh();
    }
    void Restore() {
        for (auto entry = original_.rbegin(); entry != original_.rend(); ++entry)
            device_.SetControl(entry->first, entry->second);
    }

private:
    static void Enable(const CameraControl& control, QWidget* widget) {
        widget->setEnabled(!control.readOnly && !control.inactive);
    }
    void Refresh() {
        for (const CameraControl& control : device_.Controls())
            if (const auto shown = widgets_.find(control.id); shown != widgets_.end()) Enable(control, shown->second);
    }

    CameraDevice& device_;
    std::vector<std::pair<uint32_t, int>> original_;  // in the order first touched; buttons have no value
    std::map<uint32_t, QWidget*> widgets_;
};

QWidget* IntegerControl(const CameraControl& control, LiveControls& live) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QString::fromStdString(control.name));
    slider->setRange(control.minimum, control.maximum);
    slider->setSingleStep(control.step);
    slider->setPageStep(control.step);
    slider->setValue(control.value);
    slider->setMinimumWidth(200);
    auto* shown = new QLabel(QString::number(control.value));
    shown->setMinimumWidth(40);
    layout->addWidget(slider);
    layout->addWidget(shown);
    QObject::connect(slider, &QSlider::valueChanged, row, [control, &live, shown](int value) {
        shown->setText(QString::number(value));
        live.Set(control, value);
    });
    return row;
}

QWidget* BooleanControl(const CameraControl& control, LiveControls& live) {
    auto* box = new QCheckBox;
    box->setObjectName(QString::fromStdString(control.name));
    box->setChecked(control.value != 0);
    QObject::connect(box, &QCheckBox::toggled, box,
                     [control, &live](bool checked) { live.Set(control, checked ? 1 : 0); });
    return box;
}

QWidget* MenuControl(const CameraControl& control, LiveControls& live) {
    auto* box = new QComboBox;
    box->setObjectName(QString::fromStdString(control.name));
    for (size_t i = 0; i < control.menuItems.size(); ++i) {
        if (control.menuItems[i].empty()) continue;  // a value the device does not offer
        const int value = control.minimum + int(i);
        box->addItem(QString::fromStdString(control.menuItems[i]), value);
        if (value == control.value) box->setCurrentIndex(box->count() - 1);
    }
    QObject::connect(box, &QComboBox::currentIndexChanged, box,
                     [control, &live, box](int index) { live.Set(control, box->itemData(index).toInt()); });
    return box;
}

QWidget* ButtonControl(const CameraControl& control, CameraDevice& device) {
    auto* button = new QPushButton(QString::fromStdString(control.name));
    button->setObjectName(QString::fromStdString(control.name));
    QObject::connect(button, &QPushButton::clicked, button,
                     [id = control.id, &device] { device.SetControl(id, 1); });
    return button;
}

QWidget* ControlWidget(const CameraControl& control, LiveControls& live, CameraDevice& device) {
    switch (control.kind) {
    case ControlKind::kInteger: return IntegerControl(control, live);
    case ControlKind::kBoolean: return BooleanControl(control, live);
    case ControlKind::kMenu: return MenuControl(control, live);
    case ControlKind::kButton: return ButtonControl(control, device);
    }
    return nullptr;
}

int RunControlsDialog(DialogLink& link, ControlGroup group) {
    CameraDevice& device = *link.Device();
    const bool source = group == ControlGroup::kSource;
    DialogFrame frame(source ? "Video Source" : "Video Compression",
                      source ? "vislibSourceDialog" : "vislibCompressionDialog", true, link);
    LiveControls live(device);
    auto* form = new QFormLayout;
    for (const CameraControl& control : device.Controls()) {
        if (control.group != group) continue;
        QWidget* widget = ControlWidget(control, live, device);
        live.Show(control, widget);
        form->addRow(QString::fromStdString(control.name) + ":", widget);
    }
    if (form->rowCount() == 0) {
        delete form;
        frame.Say(source ? kNoSourceControls : kNoCompressionControls);
    } else {
        frame.body->addLayout(form);
    }
    const bool accepted = frame.dialog.exec() == QDialog::Accepted;
    if (!link.Device()) return 0;
    if (!accepted) live.Restore();
    return 1;
}

// ---- Display ----------------------------------------------------------------

// The capture shows no preview of its own, so there is nothing to set.
int RunDisplayDialog(DialogLink& link) {
    DialogFrame frame("Video Display", "vislibDisplayDialog", false, link);
    frame.Say(kNoDisplaySettings);
    frame.dialog.exec();
    return link.Device() ? 1 : 0;
}

}  // namespace

// Closing the dialog ends its loop once the event that released the capture
// has been handled.
void DialogLink::Cut() {
    device_ = nullptr;
    if (dialog_) dialog_->done(QDialog::Rejected);
}

int RunCameraDialog(CameraDialog dialog, DialogLink& link) {
    if (!qtapp::EnsureApplication()) return 0;
    switch (dialog) {
    case CameraDialog::kFormat: return RunFormatDialog(link);
    case CameraDialog::kSource: return RunControlsDialog(link, ControlGroup::kSource);
    case CameraDialog::kCompression: return RunControlsDialog(link, ControlGroup::kCompression);
    case CameraDialog::kDisplay: return RunDisplayDialog(link);
    }
    return 0;
}

}  // namespace vislib
