#pragma once

#include "common/TempDir.h"
#include "platform/Database.h"
#include "projects/BlankDatabases.h"
#include "projects/SMacroText.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

// A blank main database with the macro tables, opened as the program opens it.
class MacroFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(BlankDatabases::Create(dir.path(), BlankDatabases::MainDatabase, &error)) << error.toStdString();
        db.SetSchemaSteps(BlankDatabases::SchemaSteps(BlankDatabases::MainDatabase));
        db.SetDatabaseFile(dir.file(BlankDatabases::MainDatabase));
        db.Open();
    }

    // Stores rows as the tables hold them, in this order.
    void StoreRows(const std::vector<SMacroText> &sections)
    {
        for (const SMacroText &s : sections) {
            db.Execute(QStringLiteral("INSERT INTO MacroSections (MacroSection) VALUES (?)"), {s.SectionName});
            for (const QString &t : s.Texts)
                db.Execute(QStringLiteral("INSERT INTO MacroText (ID, MacroSection, Number, MacroText) VALUES ('0', ?, '0', ?)"),
                           {s.SectionName, t});
        }
    }

    // Every row of both tables in table order, each column with its storage type.
    QStringList Rows()
    {
        QStringList rows;
        auto s = db.Query(QStringLiteral("SELECT MacroSection FROM MacroSections ORDER BY rowid"));
        while (s.Next())
            rows << QStringLiteral("S ") + s.Text(0);
        auto t = db.Query(QStringLiteral("SELECT ID, typeof(ID), MacroSection, Number, typeof(Number), MacroText "
                                         "FROM MacroText ORDER BY rowid"));
        while (t.Next())
            rows << QStringLiteral("T %1:%2 %3 %4:%5 %6")
                        .arg(t.Text(0), t.Text(1), t.Text(2), t.Text(3), t.Text(4), t.Text(5));
        return rows;
    }

    TempDir dir;
    Database db;
};
