#include <gtest/gtest.h>

#if RD_TEST_APP == 2
#include <QApplication>
using TestApplication = QApplication;
#elif RD_TEST_APP == 1
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

// Core tests start only a QCoreApplication (or a QGuiApplication where text
// layout needs fonts), so they prove the core runs without any display; the
// forms tests start a QApplication on the offscreen platform.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
