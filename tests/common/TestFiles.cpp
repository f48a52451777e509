/*
 * Writes a test file, recording a failed open as a non-fatal test failure, and returns the path
 * regardless.
 */
#include "TestFiles.h"

#include <QFile>
#include <gtest/gtest.h>

QString TestFiles::Write(const QString &path, const QByteArray &data, bool executable)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(data);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
}
