#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sitelark"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Sitelark"));
    window.show();
    return app.exec();
}
