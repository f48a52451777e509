/*
 * Converts a questionnaire's report texts between the Reports table and its ".rpt" exchange file.
 * FromDatabase reads the texts by stored question numbers and Write serialises them; on import,
 * the path overload loads the file into a buffer, Read parses and validates it fully, and only
 * then are the questionnaire's Reports rows replaced in one transaction. CompanionPath and
 * FindCompanion locate the file beside a questionnaire file, tolerating any letter case.
 */
#include "ReportTextFile.h"

#include "ExchangeFileAccess.h"
#include "Pocketfuncs.h"
#include "QuestionnaireDatabase.h"
#include "QuestionnaireList.h"
#include "platform/Database.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

const QString ReportTextFile::ReadErrorText = QStringLiteral("Cannot read Questionnaire Report file.");
const QString ReportTextFile::ReadErrorCaption = QStringLiteral("Error Cannot Read Questionnaire Report");

QString ReportTextFile::CompanionPath(const QString &questionnairePath)
{
    // The file name starts after the last separator of either kind.
    const qsizetype slash = qMax(questionnairePath.lastIndexOf(QLatin1Char('/')),
                                 questionnairePath.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = questionnairePath.lastIndexOf(QLatin1Char('.'));
    // A dot inside a folder name lies before the last separator and is ignored: "C:\data.v2\site"
    // gives "C:\data.v2\site.rpt", while "a/site.qtn" gives "a/site.rpt" and "site." gives
    // "site.rpt".
    if (dot > slash)
        return questionnairePath.left(dot + 1) + QStringLiteral("rpt");
    return questionnairePath + QStringLiteral(".rpt");
}

QString ReportTextFile::FindCompanion(const QString &questionnairePath)
{
    const QString expected = CompanionPath(questionnairePath);
    const QFileInfo info(expected);
    // An exact match skips the folder listing.
    if (info.exists())
        return expected;
    const QDir folder = info.dir();
    QStringList spellings;
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            spellings.append(name);
    // The extension written in capitals beside a base name as it stands first.
    const QString upper = info.completeBaseName() + QStringLiteral(".RPT");
    if (spellings.contains(upper))
        return folder.filePath(upper);
    // With no spelling found, the expected path is returned even though it does not exist.
    return spellings.isEmpty() ? expected : folder.filePath(spellings.first());
}

void ReportTextFile::Write(QIODevice &file, const Contents &contents)
{
    WriteWideString(file, contents.Name);
    // One entry per question; each entry writes all six texts, empty ones included, so Read can
    // expect exactly six per question.
    WriteInt(file, qint32(contents.Texts.size()));
    for (const CharPointer &entry : contents.Texts)
        for (const QString &text : entry.Texts)
            WriteWideString(file, text);
}

ReportTextFile::Contents ReportTextFile::Read(QIODevice &file)
{
    Contents c;
    if (!ReadWideString(file, c.Name))
        throw ExchangeFileError(QStringLiteral("The questionnaire name is too long."));
    const qint32 n = ReadInt(file);
    if (n < 0)
        throw ExchangeFileError(QStringLiteral("The question count is negative."));
    // Six strings of at least four bytes each per question.
    if (!file.isSequential() && qint64(n) * 24 > file.size() - file.pos())
        throw ExchangeFileError(QStringLiteral("The question count is larger than the file."));
    for (qint32 i = 0; i < n; ++i) {
        CharPointer entry;
        for (QString &text : entry.Texts)
            if (!ReadWideString(file, text))
                throw ExchangeFileError(QStringLiteral("A report text of question %1 is too long.").arg(i + 1));
        c.Texts.push_back(std::move(entry));
    }
    // Anything after the last text means the count is not the file's own.
    if (!file.atEnd())
        throw ExchangeFileError(QStringLiteral("The file goes on after its last report text."));
    return c;
}

ReportTextFile::Contents ReportTextFile::FromDatabase(Database &db, const QString &name)
{
    std::vector<qint32> nums;
    // The stored question numbers, in question order, tell the loader which rows belong to each
    // entry even when the numbers have gaps.
    QuestionnaireDatabase::ReadQuestions(db, name, &nums);
    ReportStream texts;
    texts.LoadReportTexts(db, name, nums);
    return Contents{name, texts.Entries()};
}

Outcome ReportTextFile::WriteReportFile(Database &db, const QuestionnaireList &list, int index, const QString &path)
{
    if (index < 0 || index >= list.QuestionnaireCount() || path.isEmpty())
        return Outcome::Failed();
    return ExchangeFileAccess::Save(path, [&](QIODevice &file) {
        // Runs inside Save, which reports a write that cannot be completed.
        Write(file, FromDatabase(db, list.QuestionnaireEntries[size_t(index)].Name));
    });
}

Outcome ReportTextFile::ReadReportFile(Database &db, const QuestionnaireList &list, const QString &path, int index)
{
    if (index < 0 || index >= list.QuestionnaireCount())
        return Outcome::Failed();
    QBuffer buffer;
    // The file is read whole into memory, so Read parses a non-sequential buffer and its size
    // check applies.
    const Outcome loaded = ExchangeFileAccess::Load(path, buffer, ReadErrorText, ReadErrorCaption);
    if (!loaded)
        return loaded;
    return ReadReportFile(db, list, buffer, index);
}

Outcome ReportTextFile::ReadReportFile(Database &db, const QuestionnaireList &list, QIODevice &file, int index)
{
    if (index < 0 || index >= list.QuestionnaireCount())
        return Outcome::Failed();
    const SQList &entry = list.QuestionnaireEntries[size_t(index)];
    const Outcome unreadable = Outcome::Failed(ReadErrorText, ReadErrorCaption);
    Contents c;
    try {
        // Parsed completely before the database is touched, so a broken file changes no rows.
        c = Read(file);
    } catch (const ExchangeFileError &) {
        return unreadable;
    }
    try {
        // A file with texts for another number of questions belongs to
        // another questionnaire: its texts would land on the wrong questions.
        if (qint64(c.Texts.size()) != QuestionnaireDatabase::CountQuestions(db, entry.Name))
            return unreadable;
        // Nothing is committed until every row is inserted; a DatabaseError before Commit leaves
        // the commit undone.
        Transaction transaction(db);
        db.Execute(QStringLiteral("DELETE FROM Reports WHERE Name = ?"),
                   {entry.Name.isEmpty() ? QVariant() : QVariant(entry.Name)});
        auto row = db.Query(QStringLiteral(
            "INSERT INTO Reports (ID, Name, QuestionNum, AnswerNum, ReportText) VALUES (?, ?, ?, ?, ?)"));
        const QString id = QString::number(entry.ID);
        for (size_t i = 0; i < c.Texts.size(); ++i)
            for (int j = 0; j < 6; ++j)
                row.Add(id).Add(entry.Name).Add(qint64(i)).Add(j).Add(c.Texts[i].Texts[size_t(j)]).Run();
        transaction.Commit();
    } catch (const DatabaseError &e) {
        return ExchangeFileAccess::DatabaseFailed(e.message());
    }
    return Outcome();
}
