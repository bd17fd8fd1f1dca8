// The least a Qt program does to put a main window on the screen: the start-up benchmark's floor.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Empty Qt window"));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
