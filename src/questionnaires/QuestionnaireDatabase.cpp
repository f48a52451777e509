#include "QuestionnaireDatabase.h"

#include "platform/Database.h"

#include <QDir>
#include <QHash>
#include <climits>
#include <sqlite3.h>

const QString QuestionnaireDatabase::FileName = QStringLiteral("ZizudOQuestionnaires.mdb");
const QString QuestionnaireDatabase::BackupFileName = QStringLiteral("ZizudOQuestionnaires.bak");

namespace {
QString columnText(sqlite3_stmt *stmt, int column)
{
    const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(stmt, column)) : QString();
}

// An empty name binds NULL, as the dataset layer does: it matches no row.
QVariant nameValue(const QString &name)
{
    return name.isEmpty() ? QVariant() : QVariant(name);
}

void finish(Database &db, sqlite3_stmt *stmt, int rc, const QString &what)
{
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE)
        throw DatabaseError(QStringLiteral("%1 could not be read: %2").arg(what, db.LastError()));
}
} // namespace

QString QuestionnaireDatabase::FilePath(const QString &questionDirectory)
{
    return QDir(questionDirectory).filePath(FileName);
}

bool QuestionnaireDatabase::Backup(Database &db, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    return db.BackupTo(QDir(folder).filePath(BackupFileName));
}

std::vector<tagRQuestion> QuestionnaireDatabase::ReadQuestions(Database &db, const QString &name,
                                                               std::vector<qint32> *storedNums)
{
    // Multiple-choice texts of every question first, grouped by number.
    QHash<qint64, QStringList> answers;
    sqlite3_stmt *stmt = db.Prepare(QStringLiteral(
        "SELECT QuestionNum, MultipleAnswer FROM MultipleAnswers WHERE Name = ? ORDER BY QuestionNum, rowid"));
    BindValue(stmt, 1, nameValue(name));
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        answers[sqlite3_column_int64(stmt, 0)].append(columnText(stmt, 1));
    finish(db, stmt, rc, QStringLiteral("The multiple-choice texts of '%1'").arg(name));

    std::vector<tagRQuestion> questions;
    questions.reserve(size_t(qMax(0, CountQuestions(db, name))));
    if (storedNums) {
        storedNums->clear();
        storedNums->reserve(questions.capacity());
    }
    stmt = db.Prepare(QStringLiteral(
        "SELECT QuestionNum, Question, Type, QuestionSection, ReportSection FROM Questions "
        "WHERE Name = ? ORDER BY QuestionNum, rowid"));
    BindValue(stmt, 1, nameValue(name));
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const qint64 num = sqlite3_column_int64(stmt, 0);
        tagRQuestion q;
        q.Question = columnText(stmt, 1);
        q.Type = qint32(sqlite3_column_int64(stmt, 2));
        q.QuestionSection = qint32(sqlite3_column_int64(stmt, 3));
        q.ReportSection = columnText(stmt, 4);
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
    finish(db, stmt, rc, QStringLiteral("The questions of '%1'").arg(name));
    return questions;
}

QuestionnaireOutline QuestionnaireDatabase::ReadSections(Database &db, const QString &name)
{
    QuestionnaireOutline sections;
    sqlite3_stmt *stmt = db.Prepare(QStringLiteral("SELECT Section FROM Sections WHERE Name = ? ORDER BY rowid"));
    BindValue(stmt, 1, nameValue(name));
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        sections.push_back(SSection{columnText(stmt, 0), {}});
    finish(db, stmt, rc, QStringLiteral("The sections of '%1'").arg(name));

    stmt = db.Prepare(QStringLiteral(
        "SELECT SectionNum, Subsection FROM Subsections WHERE Name = ? ORDER BY SectionNum, rowid"));
    BindValue(stmt, 1, nameValue(name));
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (sqlite3_column_type(stmt, 0) == SQLITE_NULL)
            continue;
        const qint64 s = sqlite3_column_int64(stmt, 0);
        if (s < 0 || s >= qint64(sections.size()))
            continue; // a subsection of no section has nowhere to go
        sections[size_t(s)].Subsections.push_back(SSubsection{columnText(stmt, 1), {}});
    }
    finish(db, stmt, rc, QStringLiteral("The subsections of '%1'").arg(name));
    return sections;
}

bool QuestionnaireDatabase::ReadQuestionnaireRow(Database &db, const QString &name, SQList &row)
{
    sqlite3_stmt *stmt = db.Prepare(QStringLiteral(
        "SELECT Name, Standard, ReportTemplate, NumberOfQuestions, FileName, ID FROM Questionnaires "
        "WHERE Name = ? ORDER BY rowid LIMIT 1"));
    BindValue(stmt, 1, nameValue(name));
    const int rc = sqlite3_step(stmt);
    const bool found = rc == SQLITE_ROW;
    if (found) {
        row.Name = columnText(stmt, 0);
        row.Standard = columnText(stmt, 1);
        row.ReportTemplate = columnText(stmt, 2);
        row.NumberOfQuestions = qint32(sqlite3_column_int64(stmt, 3));
        row.FileName = columnText(stmt, 4);
        row.ID = qint32(sqlite3_column_int64(stmt, 5));
    }
    finish(db, stmt, found ? SQLITE_DONE : rc, QStringLiteral("The questionnaire '%1'").arg(name));
    return found;
}

int QuestionnaireDatabase::CountQuestions(Database &db, const QString &name)
{
    return int(db.QueryValue(QStringLiteral("SELECT count(*) FROM Questions WHERE Name = ?"), {nameValue(name)})
                   .toLongLong());
}

void QuestionnaireDatabase::DeleteQuestionnaire(Database &db, const QString &questionDirectory, const QString &name)
{
    Backup(db, questionDirectory);
    Transaction transaction(db);
    for (const char *table : {"Questionnaires", "Questions", "MultipleAnswers", "Sections", "Subsections", "Reports"})
        db.Execute(QStringLiteral("DELETE FROM %1 WHERE Name = ?").arg(QLatin1String(table)), {nameValue(name)});
    transaction.Commit();
}
