/*
 * Reads and deletes one questionnaire's rows, every query filtered by Name, with the name bound as
 * a parameter. Each read steps through next, which turns a refused step into a DatabaseError
 * naming what was being read. ReadQuestions first loads every multiple-choice text into a hash
 * keyed by QuestionNum, then attaches the texts while walking the Questions rows. ReadSections
 * builds the sections before reading subsections, so each subsection can be hung on its section by
 * position. DeleteQuestionnaire makes the backup copy before it opens its transaction.
 */
#include "QuestionnaireDatabase.h"

#include "settings/DatabaseFiles.h"
#include "platform/Database.h"

#include <QDir>
#include <QHash>
#include <climits>

const QString QuestionnaireDatabase::FileName = DatabaseFiles::Questionnaires();
const QString QuestionnaireDatabase::BackupFileName = QStringLiteral("ZizudOQuestionnaires.bak");

namespace {
// An empty name binds NULL, as the dataset layer does: it matches no row.
QVariant nameValue(const QString &name)
{
    return name.isEmpty() ? QVariant() : QVariant(name);
}

// Steps a query, naming what was being read when SQLite refuses a row.
bool next(Database &db, Statement &q, const QString &what)
{
    try {
        return q.Next();
    } catch (const DatabaseError &) {
        // The caught error's text is replaced. db.LastError supplies the SQLite message instead.
        throw DatabaseError(QStringLiteral("%1 could not be read: %2").arg(what, db.LastError()));
    }
}
} // namespace

QString QuestionnaireDatabase::FilePath(const QString &questionDirectory)
{
    return QDir(questionDirectory).filePath(FileName);
}

bool QuestionnaireDatabase::Backup(Database &db, const QString &folder)
{
    // An empty folder returns false before any path is built, so no copy is written relative to
    // the current directory.
    if (folder.isEmpty())
        return false;
    return db.BackupTo(QDir(folder).filePath(BackupFileName));
}

std::vector<tagRQuestion> QuestionnaireDatabase::ReadQuestions(Database &db, const QString &name,
                                                               std::vector<qint32> *storedNums)
{
    // Multiple-choice texts of every question first, grouped by number.
    QHash<qint64, QStringList> answers;
    {
        auto q = db.Query(QStringLiteral(
            "SELECT QuestionNum, MultipleAnswer FROM MultipleAnswers WHERE Name = ? ORDER BY QuestionNum, rowid"),
            {nameValue(name)});
        const QString what = QStringLiteral("The multiple-choice texts of '%1'").arg(name);
        // Ordering by rowid within a number decides which row becomes text 0, 1, 2 and so on for
        // that question.
        while (next(db, q, what))
            answers[q.Int(0)].append(q.Text(1));
    }

    // No count of the rows first: counting them costs about as much as the
    // vector's growth saves.
    std::vector<tagRQuestion> questions;
    if (storedNums)
        storedNums->clear();
    auto rows = db.Query(QStringLiteral(
        "SELECT QuestionNum, Question, Type, QuestionSection, ReportSection FROM Questions "
        "WHERE Name = ? ORDER BY QuestionNum, rowid"), {nameValue(name)});
    const QString what = QStringLiteral("The questions of '%1'").arg(name);
    while (next(db, rows, what)) {
        const qint64 num = rows.Int(0);
        tagRQuestion q;
        q.Question = rows.Text(1);
        q.Type = qint32(rows.Int(2));
        q.QuestionSection = qint32(rows.Int(3));
        q.ReportSection = rows.Text(4);
        // The count comes from the Type's low 16 bits, so a type that stores no texts ignores any
        // rows under its number. Type 13 takes the first four texts and leaves empty any it lacks.
        const int k = MultipleChoiceCount(q.Type);
        if (k > 0) {
            const auto it = answers.constFind(num);
            for (int i = 0; i < k; ++i)
                q.MultipleAnswer[size_t(i)] = (it != answers.constEnd() && i < it->size()) ? it->at(i) : QString();
        }
        questions.push_back(std::move(q));
        if (storedNums)
            storedNums->push_back(num < INT_MIN || num > INT_MAX ? INT_MIN : qint32(num));
    }
    return questions;
}

QuestionnaireOutline QuestionnaireDatabase::ReadSections(Database &db, const QString &name)
{
    QuestionnaireOutline sections;
    {
        auto q = db.Query(QStringLiteral("SELECT Section FROM Sections WHERE Name = ? ORDER BY rowid"),
                          {nameValue(name)});
        const QString what = QStringLiteral("The sections of '%1'").arg(name);
        while (next(db, q, what))
            sections.push_back(SSection{q.Text(0), {}});
    }
    auto q = db.Query(QStringLiteral(
        "SELECT SectionNum, Subsection FROM Subsections WHERE Name = ? ORDER BY SectionNum, rowid"), {nameValue(name)});
    const QString what = QStringLiteral("The subsections of '%1'").arg(name);
    while (next(db, q, what)) {
        // A NULL SectionNum is skipped before it is read as a number.
        if (q.IsNull(0))
            continue;
        const qint64 s = q.Int(0);
        if (s < 0 || s >= qint64(sections.size()))
            continue; // a subsection of no section has nowhere to go
        sections[size_t(s)].Subsections.push_back(SSubsection{q.Text(1), {}});
    }
    return sections;
}

bool QuestionnaireDatabase::ReadQuestionnaireRow(Database &db, const QString &name, SQList &row)
{
    auto q = db.Query(QStringLiteral(
        "SELECT Name, Standard, ReportTemplate, NumberOfQuestions, FileName, ID FROM Questionnaires "
        "WHERE Name = ? ORDER BY rowid LIMIT 1"), {nameValue(name)});
    // ORDER BY rowid with LIMIT 1 picks the earliest inserted row when several rows share the
    // name.
    if (!next(db, q, QStringLiteral("The questionnaire '%1'").arg(name)))
        return false;
    row.Name = q.Text(0);
    row.Standard = q.Text(1);
    row.ReportTemplate = q.Text(2);
    row.NumberOfQuestions = qint32(q.Int(3));
    row.FileName = q.Text(4);
    row.ID = qint32(q.Int(5));
    return true;
}

int QuestionnaireDatabase::CountQuestions(Database &db, const QString &name)
{
    // The 64-bit count is narrowed to int.
    return int(db.QueryValue(QStringLiteral("SELECT count(*) FROM Questions WHERE Name = ?"), {nameValue(name)})
                   .toLongLong());
}

void QuestionnaireDatabase::DeleteQuestionnaire(Database &db, const QString &questionDirectory, const QString &name)
{
    // The result is ignored. The copy is made before the transaction starts, so it holds the rows
    // as they were before the deletes.
    Backup(db, questionDirectory);
    Transaction transaction(db);
    // Only the fixed table names are spliced into the SQL; the name stays a bound value. Commit is
    // reached only if all six deletes return.
    for (const char *table : {"Questionnaires", "Questions", "MultipleAnswers", "Sections", "Subsections", "Reports"})
        db.Execute(QStringLiteral("DELETE FROM %1 WHERE Name = ?").arg(QLatin1String(table)), {nameValue(name)});
    transaction.Commit();
}
