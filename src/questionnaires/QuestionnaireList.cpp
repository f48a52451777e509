/*
 * Keeps the in-memory list of stored questionnaires together with the path of the database it was
 * read from. LoadQuestionnaireList reads every Questionnaires row, sorts the rows by name and
 * records the database's canonical path. SaveQuestionnaireList goes through CheckSaveable, so it
 * writes only to that same database file. It backs up first, then replaces the whole table inside
 * a transaction. Find, AddOrUpdate and Remove edit the vector in place without re-sorting.
 */
#include "QuestionnaireList.h"

#include "QuestionnaireDatabase.h"
#include "settings/DatabaseFiles.h"
#include "platform/Database.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>

const QString QuestionnaireList::MissingDatabaseText = DatabaseFiles::QuestionnairesMissingText();
const QString QuestionnaireList::MissingDatabaseCaption = DatabaseFiles::QuestionnairesMissingCaption();

namespace {
Outcome databaseExists(Database &db)
{
    if (Database::IsDatabaseFile(db.DatabaseFile()))
        return Outcome();
    return Outcome::Failed(QuestionnaireList::MissingDatabaseText, QuestionnaireList::MissingDatabaseCaption);
}

QString canonical(const QString &path)
{
    // canonicalFilePath is empty for a file that does not exist, so the absolute path is used
    // then, which keeps the comparison in CheckSaveable meaningful.
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QFileInfo(path).absoluteFilePath() : c;
}
} // namespace

Outcome QuestionnaireList::LoadQuestionnaireList(Database &questionDB)
{
    // This is cleared first, so a failed load leaves the list unsaveable until a load succeeds.
    m_loadedFrom.clear();
    if (const Outcome exists = databaseExists(questionDB); !exists)
        return exists;
    std::vector<SQList> entries;
    try {
        auto q = questionDB.Query(QStringLiteral(
            "SELECT Name, Standard, ReportTemplate, FileName, NumberOfQuestions FROM Questionnaires ORDER BY rowid"));
        while (true) {
            try {
                // A failure while stepping is rethrown with the database's last error text. The
                // outer catch then turns it into an error Outcome.
                if (!q.Next())
                    break;
            } catch (const DatabaseError &) {
                throw DatabaseError(
                    QStringLiteral("The questionnaire list could not be read: %1").arg(questionDB.LastError()));
            }
            SQList entry;
            entry.Name = q.Text(0);
            entry.Standard = q.Text(1);
            entry.ReportTemplate = q.Text(2);
            entry.FileName = q.Text(3);
            entry.NumberOfQuestions = qint32(q.Int(4));
            entries.push_back(std::move(entry));
        }
    } catch (const DatabaseError &e) {
        return Outcome::Failed(e.message(), QStringLiteral("Error"), Outcome::ErrorIcon);
    }
    // Entries that stay keep their ID; loading never reads it.
    for (size_t i = 0; i < entries.size() && i < QuestionnaireEntries.size(); ++i)
        entries[i].ID = QuestionnaireEntries[i].ID;
    QuestionnaireEntries = std::move(entries);
    Sort();
    m_loadedFrom = canonical(questionDB.DatabaseFile());
    return Outcome();
}

Outcome QuestionnaireList::CheckSaveable(Database &questionDB) const
{
    if (const Outcome exists = databaseExists(questionDB); !exists)
        return exists;
    // An empty m_loadedFrom means no load has succeeded, and a different canonical path means
    // another database. Both fail without a message.
    if (m_loadedFrom.isEmpty() || m_loadedFrom != canonical(questionDB.DatabaseFile()))
        return Outcome::Failed();
    return Outcome();
}

void QuestionnaireList::WriteEntries(Database &questionDB, const std::vector<SQList> &entries)
{
    // The table is emptied and rewritten in the list's current order. IDs are not written, so the
    // rows get new rowids.
    questionDB.Execute(QStringLiteral("DELETE FROM Questionnaires"));
    for (const SQList &entry : entries) {
        questionDB.Execute(QStringLiteral("INSERT INTO Questionnaires (Name, Standard, ReportTemplate, FileName, "
                                          "NumberOfQuestions) VALUES (?, ?, ?, ?, ?)"),
                           {entry.Name, entry.Standard, entry.ReportTemplate, entry.FileName, entry.NumberOfQuestions});
    }
}

Outcome QuestionnaireList::SaveQuestionnaireList(Database &questionDB, const QString &backupFolder)
{
    if (const Outcome saveable = CheckSaveable(questionDB); !saveable)
        return saveable;
    // The backup is made before the transaction begins.
    QuestionnaireDatabase::Backup(questionDB, backupFolder);
    Transaction transaction(questionDB);
    WriteEntries(questionDB, QuestionnaireEntries);
    transaction.Commit();
    return Outcome();
}

int QuestionnaireList::Find(const QString &name) const
{
    for (size_t i = 0; i < QuestionnaireEntries.size(); ++i)
        if (QuestionnaireEntries[i].Name == name)
            return int(i);
    return -1;
}

int QuestionnaireList::AddOrUpdate(const QString &name, const QString &standard, const QString &reportTemplate,
                                   qint32 numberOfQuestions)
{
    int index = Find(name);
    // An unknown name appends a default entry, and the list is not re-sorted.
    if (index < 0) {
        QuestionnaireEntries.emplace_back();
        index = int(QuestionnaireEntries.size()) - 1;
    }
    SQList &entry = QuestionnaireEntries[size_t(index)];
    entry.Name = name;
    entry.Standard = standard;
    entry.ReportTemplate = reportTemplate;
    entry.NumberOfQuestions = numberOfQuestions;
    return index;
}

bool QuestionnaireList::Remove(int index)
{
    if (index < 0 || size_t(index) >= QuestionnaireEntries.size())
        return false;
    // The last entry moves into the freed slot, so later entries are not shifted, but the list's
    // order changes.
    if (size_t(index) + 1 != QuestionnaireEntries.size())
        QuestionnaireEntries[size_t(index)] = std::move(QuestionnaireEntries.back());
    QuestionnaireEntries.pop_back();
    return true;
}

bool QuestionnaireList::NameLess(const QString &a, const QString &b)
{
    // Comparing UTF-8 bytes orders by code point. QString's UTF-16 comparison differs from this
    // for characters above U+FFFF.
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    const int common = int(qMin(x.size(), y.size()));
    // `common` is 0 when either name is empty, and memcmp is then skipped. A common prefix leaves
    // the shorter name first, so "ab" comes before "abc".
    const int c = common ? std::memcmp(x.constData(), y.constData(), size_t(common)) : 0;
    return c < 0 || (c == 0 && x.size() < y.size());
}

void QuestionnaireList::Sort()
{
    // stable_sort keeps entries with equal names in their previous order.
    std::stable_sort(QuestionnaireEntries.begin(), QuestionnaireEntries.end(),
                     [](const SQList &a, const SQList &b) { return NameLess(a.Name, b.Name); });
}
