/*
 * Builds two distinguishable questionnaire versions and checks that a database holds exactly one
 * whole version. Version 0 has three questions and version 1 has five. Header and Outline supply
 * what the saver writes. Check reads it back in a fixed order: integrity first, then list rows,
 * then the Standard column to pick the version. It then compares that version's row, questions,
 * report texts and sections. It returns an empty string when everything matches, otherwise a
 * description of the first mismatch.
 */
#include "SaveVersions.h"

#include "platform/Database.h"

#include <QStringList>

namespace SaveVersions {
const char *const Name = "Crash";
const char *const Other = "Other";
const char *const FileName = "c:\\in\\crash.qtn";

namespace {
// The versions differ in question count, so rows mixed from both saves show up as a count or text
// mismatch.
int questionCount(int v)
{
    return v == 0 ? 3 : 5;
}

// Collects the first column of every row, in the query's order.
QStringList column(Database &db, const QString &sql, const QVariantList &values = {})
{
    QStringList out;
    auto q = db.Query(sql, values);
    while (q.Next())
        out.append(q.Value(0).toString());
    return out;
}
} // namespace

tagTEMPLATEHEADER Header(int v)
{
    tagTEMPLATEHEADER header;
    header.Name = QString::fromLatin1(Name);
    // Check tells the versions apart by this "Std 0" or "Std 1" value.
    header.Standard = QStringLiteral("Std %1").arg(v);
    header.ReportTemplate = QStringLiteral("c:\\t%1.doc").arg(v);
    for (int i = 0; i < questionCount(v); ++i) {
        tagRQuestion q;
        q.Question = QStringLiteral("v%1 q%2").arg(v).arg(i);
        q.Type = 1;
        header.Questions.push_back(q);
        // Each question gets six report texts padded with 200 'x' characters. Check tests only the
        // "v q a " prefix.
        for (int a = 0; a < 6; ++a)
            header.ReportTexts.SetReportText(i, a, QStringLiteral("v%1 q%2 a%3 ").arg(v).arg(i).arg(a) + QString(200, QLatin1Char('x')));
    }
    return header;
}

QuestionnaireOutline Outline(int v)
{
    // The outline is one section holding one subsection that lists every question index.
    SSubsection sub{QStringLiteral("A%1").arg(v), {}};
    for (int i = 0; i < questionCount(v); ++i)
        sub.Questions.push_back(i);
    return {SSection{QStringLiteral("S%1").arg(v), {sub}}};
}

QString Check(Database &db)
{
    const QString integrity = db.QueryValue(QStringLiteral("PRAGMA integrity_check")).toString();
    if (integrity != QLatin1String("ok"))
        return QStringLiteral("integrity check: ") + integrity;
    const QString name = QString::fromLatin1(Name);
    const QStringList names = column(db, QStringLiteral("SELECT Name FROM Questionnaires ORDER BY Name"));
    // Both list rows must be present, sorted by name: "Crash" before "Other".
    if (names != QStringList{name, QString::fromLatin1(Other)})
        return QStringLiteral("list rows: ") + names.join(QLatin1Char(','));
    const QString standard =
        db.QueryValue(QStringLiteral("SELECT Standard FROM Questionnaires WHERE Name = ?"), {name}).toString();
    // Any other standard value gives -1 and ends the check.
    const int v = standard == QLatin1String("Std 0") ? 0 : standard == QLatin1String("Std 1") ? 1 : -1;
    if (v < 0)
        return QStringLiteral("standard: ") + standard;
    const int n = questionCount(v);
    const QString row = column(db, QStringLiteral("SELECT ReportTemplate || '|' || NumberOfQuestions || '|' || FileName "
                                                  "FROM Questionnaires WHERE Name = ?"), {name}).join(QLatin1Char(';'));
    // Example for version 1: "c:\t1.doc|5|c:\in\crash.qtn".
    const QString expectedRow = QStringLiteral("c:\\t%1.doc|%2|").arg(v).arg(n) + QString::fromLatin1(FileName);
    if (row != expectedRow)
        return QStringLiteral("version %1 list row: %2").arg(v).arg(row);
    QStringList expectedQuestions;
    for (int i = 0; i < n; ++i)
        expectedQuestions.append(QStringLiteral("%1:v%2 q%1").arg(i).arg(v));
    const QStringList questions = column(
        db, QStringLiteral("SELECT QuestionNum || ':' || Question FROM Questions WHERE Name = ? ORDER BY QuestionNum"), {name});
    if (questions != expectedQuestions)
        return QStringLiteral("version %1 questions: %2").arg(v).arg(questions.join(QLatin1Char(',')));
    const QStringList reports =
        column(db, QStringLiteral("SELECT ReportText FROM Reports WHERE Name = ? ORDER BY QuestionNum, AnswerNum"), {name});
    if (reports.size() != 6 * n)
        return QStringLiteral("version %1 has %2 report texts").arg(v).arg(reports.size());
    // Rows are ordered by question and then answer, so index i belongs to question i/6 and answer
    // i%6. For example, i=7 expects the prefix "v1 q1 a1 " for version 1.
    for (int i = 0; i < reports.size(); ++i)
        if (!reports[i].startsWith(QStringLiteral("v%1 q%2 a%3 ").arg(v).arg(i / 6).arg(i % 6)))
            return QStringLiteral("version %1 report text %2: %3").arg(v).arg(i).arg(reports[i].left(20));
    // The section list comes first and the subsection list second, and exactly one of each is
    // expected.
    const QStringList sections = column(db, QStringLiteral("SELECT Section FROM Sections WHERE Name = ?"), {name})
        + column(db, QStringLiteral("SELECT Subsection FROM Subsections WHERE Name = ?"), {name});
    if (sections != QStringList{QStringLiteral("S%1").arg(v), QStringLiteral("A%1").arg(v)})
        return QStringLiteral("version %1 sections: %2").arg(v).arg(sections.join(QLatin1Char(',')));
    return QString();
}
} // namespace SaveVersions
