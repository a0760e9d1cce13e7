// Closes every message box the code under test shows, from inside the event
// loop the box runs, and keeps their texts in order.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "vcl/application.h"

class MessageBoxWatch {
public:
    // `onShown` runs while a box is up, before OK is clicked.
    explicit MessageBoxWatch(std::function<void(QMessageBox&)> onShown = {}) : onShown_(std::move(onShown)) {
        if (!QApplication::instance()) Application->Initialize();
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { CloseVisibleBoxes(); });
        timer_.start();
    }

    QStringList texts;

private:
    void CloseVisibleBoxes() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible()) continue;
            texts << box->text();
            if (onShown_) onShown_(*box);
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        }
    }

    QTimer timer_;
    std::function<void(QMessageBox&)> onShown_;
};

// Runs `step` once the event loop that is about to start has started.
inline void Later(std::function<void()> step, int ms = 0) { QTimer::singleShot(ms, step); }
