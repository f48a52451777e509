/*
 * Shared test support for the questionnaire tests. PrintTo overloads let gtest print QString,
 * Outcome, tagRQuestion and CharPointer values readably in failure messages. QuestionnaireFixture
 * creates a blank questionnaire database in a temporary folder for each test and opens it. It also
 * offers dump, dumpAll and count helpers for reading table contents back as text or numbers.
 */
#pragma once

#include "questionnaires/QuestionnaireSchema.h"
#include "common/TempDir.h"
#include "platform/Database.h"
#include "platform/Outcome.h"
#include "testing/ScriptedPromptService.h"
#include "questionnaires/QuestionnaireModel.h"

#include <QDir>
#include <QVariantList>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const Outcome &o, std::ostream *os)
{
    // A failed Outcome prints its text, caption and icon number, so two failures that differ only
    // in caption or icon can be told apart.
    if (o.Ok())
        *os << "{ok}";
    else
        *os << "{failed \"" << o.Text().toStdString() << "\" / \"" << o.Caption().toStdString() << "\" icon "
            << int(o.MessageIcon()) << '}';
}
// Only the first multiple-choice answer is printed, to keep the line short.
inline void PrintTo(const tagRQuestion &q, std::ostream *os)
{
    *os << '{' << q.Question.toStdString() << " type " << q.Type << " section " << q.QuestionSection << " report "
        << q.ReportSection.toStdString() << " choices " << q.MultipleAnswer[0].toStdString() << ",...}";
}
inline void PrintTo(const CharPointer &p, std::ostream *os)
{
    *os << '{';
    for (const QString &t : p.Texts)
        *os << t.toStdString() << ';';
    *os << '}';
}

// A blank questionnaire database in a scratch folder, opened, with scripted
// prompts installed.
class QuestionnaireFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        // CreateBlank reports failure through the error string, and the ASSERT ends SetUp before
        // the database is opened.
        QuestionnaireSchema::CreateBlank(QDir(dir.path()).filePath(QuestionnaireSchema::FileName()), &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        db.SetDatabaseFile(QDir(dir.path()).filePath(QuestionnaireSchema::FileName()));
        db.Open();
    }

    // Every row of a table as text, in rowid order: for comparing states.
    // The list save renumbers Questionnaires rows, so their ID is left out.
    QStringList dump(const QString &table)
    {
        QStringList rows;
        const QString columns = table == QLatin1String("Questionnaires")
            ? QStringLiteral("Name, Standard, ReportTemplate, NumberOfQuestions, FileName") : QStringLiteral("*");
        Statement q = db.Query(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columns, table));
        while (q.Next()) {
            QStringList cols;
            for (int c = 0; c < q.ColumnCount(); ++c)
                cols.append(q.Value(c).toString());
            // Columns are joined with '|' and rows compared as whole strings, so any changed value
            // or reordered row shows up.
            rows.append(cols.join(QLatin1Char('|')));
        }
        return rows;
    }
    QStringList dumpAll()
    {
        QStringList all;
        // One entry per table, with its rows joined by ';', covering all six questionnaire tables
        // in a fixed order.
        for (const char *t : {"Questionnaires", "Questions", "MultipleAnswers", "Reports", "Sections", "Subsections"})
            all.append(QLatin1String(t) + QLatin1Char(':') + dump(QLatin1String(t)).join(QLatin1Char(';')));
        return all;
    }
    qint64 count(const QString &sql, const QVariantList &values = {})
    {
        // Gives the first value of the query's result as a number, typically the count(*) of a
        // SELECT.
        return db.QueryValue(sql, values).toLongLong();
    }

    // Members are destroyed in reverse order, so the database is closed before the temporary
    // folder holding its file goes away.
    TempDir dir;
    Database db;
    ScopedPrompts prompts;
};
