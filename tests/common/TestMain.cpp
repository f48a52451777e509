#include <QApplication>
#include <gtest/gtest.h>

// Tests run headless; forms need a QApplication, the cores only a QCoreApplication,
// so one QApplication on the offscreen platform serves every test executable.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
