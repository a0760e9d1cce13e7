// The open dialog returns the file whose name the user typed, also when Qt
// puts another name in the field behind the user's back.
#include "vcl/dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "message_box_watch.h"
#include "vcl/application.h"

namespace {

// Runs `drive` on the dialog once it is up, from inside its own event loop.
bool ExecuteDriving(TOpenDialog& dialog, std::function<void(QFileDialog&, QLineEdit&)> drive) {
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* name = shown ? shown->findChild<QLineEdit*>() : nullptr;
        if (!name || !shown->isVisible()) return;
        timer.stop();
        drive(*shown, *name);
    });
    timer.start();
    return dialog.Execute();
}

void Touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

class OpenDialogTest : public testing::Test {
protected:
    void SetUp() override {
        if (!QApplication::instance()) Application->Initialize();
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkdir("other"));
        Touch(folder.filePath("same.png"));
        Touch(folder.filePath("other/same.png"));
        dialog.InitialDir = folder.path().toStdString();
    }

    QTemporaryDir folder;
    TComponent owner{nullptr};
    TOpenDialog dialog{&owner};
};

TEST_F(OpenDialogTest, TypedPathWinsOverTheBareNameQtWritesIntoTheField) {
    const QString typed = folder.filePath("other/same.png");
    EXPECT_TRUE(ExecuteDriving(dialog, [&](QFileDialog&, QLineEdit& name) {
        QTest::keyClicks(&name, typed);
        name.setText("same.png");  // what Qt writes when the field is not the focus widget
        QTest::keyClick(&name, Qt::Key_Return);
    }));
    EXPECT_EQ(dialog.FileName, typed.toStdString());
}

TEST_F(OpenDialogTest, NameTypedRelativeToTheFolderOpensThere) {
    EXPECT_TRUE(ExecuteDriving(dialog, [](QFileDialog&, QLineEdit& name) {
        QTest::keyClicks(&name, "other/same.png");
        QTest::keyClick(&name, Qt::Key_Return);
    }));
    EXPECT_EQ(dialog.FileName, folder.filePath("other/same.png").toStdString());
}

TEST_F(OpenDialogTest, MissingNameKeepsTheDialogOpenUntilCancelled) {
    MessageBoxWatch boxes;  // Qt says the file is not found
    bool stillOpen = false;
    EXPECT_FALSE(ExecuteDriving(dialog, [&](QFileDialog& shown, QLineEdit& name) {
        QTest::keyClicks(&name, "missing.png");
        QTest::keyClick(&name, Qt::Key_Return);
        stillOpen = shown.isVisible();
        shown.reject();
    }));
    EXPECT_TRUE(stillOpen);
}

}  // namespace
