#pragma once

#include "app/forms/TMainForm.h"
#include "projects/BlankDatabases.h"

#include "common/TempDir.h"

#include <QDir>
#include <QSettings>
#include <QString>
#include <gtest/gtest.h>

// A data folder with the blank databases, a program folder, and a settings
// file whose directories all point at the data folder: what a main window
// needs to start in a test.
class ProgramFoldersFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data = dir.file(QStringLiteral("data"));
        programFolder = dir.file(QStringLiteral("program"));
        QDir().mkpath(programFolder);
        ASSERT_EQ(BlankDatabases::CreateMissing(data).size(), 3);
        QSettings raw(settingsFile(), QSettings::IniFormat);
        for (const char *ident : {"Question Directory", "Main Database Directory", "Project Directory", "Report Directory"})
            raw.setValue(QStringLiteral("Directories/") + QString::fromLatin1(ident), data);
    }

    QString settingsFile() const { return dir.file(QStringLiteral("settings.ini")); }
    TMainForm::Environment environment() const { return TMainForm::Environment{settingsFile(), programFolder}; }

    TempDir dir;
    QString data;
    QString programFolder;
};
