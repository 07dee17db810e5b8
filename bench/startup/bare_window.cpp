// The start-up benchmark's baseline: a bare Qt Widgets main window, placed,
// sized and shown the way the runner shows its own.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare window"));
    window.move(10, 10);
    window.resize(1440, 900);
    window.showMaximized();
    return QApplication::exec();
}
