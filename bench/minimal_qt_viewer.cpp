// The least a Qt program does to show a picture: read it with Qt's own
// image reader and show it in one 320 x 320 window. The time-to-picture
// benchmark measures it beside picview, as the floor of any Qt viewer.
// Usage: minimal_qt_viewer FILE
#include <QApplication>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) return 2;
    QLabel window;
    window.setWindowTitle("minimal Qt viewer");
    window.setPixmap(QPixmap::fromImage(QImageReader(QString::fromLocal8Bit(argv[1])).read()));
    window.resize(320, 320);
    window.show();
    return application.exec();
}
