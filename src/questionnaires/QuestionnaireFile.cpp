/*
 * Reads, writes and imports the questionnaire exchange file. Write and Read keep the same field
 * order. Each question block carries as many multiple-choice strings as MultipleChoiceCount gives
 * for its type, and Read checks every count against the bytes left. An import runs Read, then
 * PlaceStrayQuestions, then a naming loop that asks resolveName until the name is new and usable,
 * then one transaction that fills every table. The list entry is appended only after the commit.
 * Parse defects arrive as ExchangeFileError and database ones as DatabaseError, and each is turned
 * into an Outcome.
 */
#include "QuestionnaireFile.h"

#include "ExchangeFileAccess.h"
#include "Pocketfuncs.h"
#include "QuestionnaireDatabase.h"
#include "QuestionnaireList.h"
#include "QuestionnaireName.h"
#include "platform/Database.h"

#include <QBuffer>

const QString QuestionnaireFile::ReadErrorText = QStringLiteral("Cannot read Questionnaire file.");
const QString QuestionnaireFile::ReadErrorCaption = QStringLiteral("Error Cannot Read Questionnaire");

namespace {
// When ReadWideString returns false, this reports an over-long string and names `what` in the
// message.
QString readString(QIODevice &file, const char *what)
{
    QString text;
    if (!ReadWideString(file, text))
        throw ExchangeFileError(QStringLiteral("The %1 is too long.").arg(QLatin1String(what)));
    return text;
}

// A count must be non-negative and fit in what is left of the file, each
// item taking at least `minimumBytes`.
qint32 readCount(QIODevice &file, qint64 minimumBytes, const char *what)
{
    const qint32 count = ReadInt(file);
    if (count < 0)
        throw ExchangeFileError(QStringLiteral("The %1 count is negative.").arg(QLatin1String(what)));
    // A sequential device has no known size, so there only the sign is checked. The product is
    // formed in qint64 so it cannot overflow. Example: 1000 questions at 16 bytes need 16000 bytes
    // left; with 500 left, it throws.
    if (!file.isSequential()) {
        const qint64 left = file.size() - file.pos();
        if (qint64(count) * minimumBytes > left)
            throw ExchangeFileError(QStringLiteral("The %1 count is larger than the file.").arg(QLatin1String(what)));
    }
    return count;
}

// Every item has been read: anything after the last one means the counts
// that led here are not the file's own.
void expectEnd(QIODevice &file)
{
    if (!file.atEnd())
        throw ExchangeFileError(QStringLiteral("The file goes on after its last item."));
}

bool isStoredName(Database &db, const QString &name)
{
    // Any matching row in table Questionnaires makes the name taken, whether or not the list holds
    // it.
    return db.QueryValue(QStringLiteral("SELECT count(*) FROM Questionnaires WHERE Name = ?"), {name}).toLongLong() > 0;
}

QVariant nameValue(const QString &name)
{
    // An empty name is bound as a null QVariant rather than as a string.
    return name.isEmpty() ? QVariant() : QVariant(name);
}
} // namespace

// The order of fields here must match Read exactly. Only the first MultipleChoiceCount(Type)
// entries of MultipleAnswer are written, and the rest are not stored.
void QuestionnaireFile::Write(QIODevice &file, const Contents &contents)
{
    WriteWideString(file, contents.Name);
    WriteWideString(file, contents.Standard);
    WriteWideString(file, contents.ReportTemplate);
    WriteInt(file, qint32(contents.Questions.size()));
    for (const tagRQuestion &q : contents.Questions) {
        WriteWideString(file, q.Question);
        WriteInt(file, q.Type);
        WriteInt(file, q.QuestionSection);
        WriteWideString(file, q.ReportSection);
        const int k = MultipleChoiceCount(q.Type);
        for (int i = 0; i < k; ++i)
            WriteWideString(file, q.MultipleAnswer[size_t(i)]);
    }
    WriteInt(file, qint32(contents.Sections.size()));
    for (const SSection &section : contents.Sections) {
        WriteWideString(file, section.Name);
        WriteInt(file, qint32(section.Subsections.size()));
        for (const SSubsection &sub : section.Subsections)
            WriteWideString(file, sub.Name);
    }
}

QuestionnaireFile::Contents QuestionnaireFile::Read(QIODevice &file)
{
    Contents c;
    // `repaired` counts the unpaired surrogates that ReadWideString replaced in the name.
    int repaired = 0;
    if (!ReadWideString(file, c.Name, &repaired))
        throw ExchangeFileError(QStringLiteral("The questionnaire name is too long."));
    // A name is compared and stored as it stands: one that is not valid
    // Unicode would be stored as another questionnaire's name.
    if (repaired > 0)
        throw ExchangeFileError(QStringLiteral("The questionnaire name is not valid Unicode."));
    c.Standard = readString(file, "standard");
    c.ReportTemplate = readString(file, "report template");
    // A question block is at least two empty-count strings and two integers.
    const qint32 n = readCount(file, 16, "question");
    for (qint32 j = 0; j < n; ++j) {
        tagRQuestion q;
        q.Question = readString(file, "question text");
        q.Type = ReadInt(file);
        // Type is checked before MultipleChoiceCount uses it, so an unknown type cannot decide how
        // many strings follow.
        if (!IsValidQuestionType(q.Type))
            throw ExchangeFileError(QStringLiteral("Question %1 has the unknown type %2.").arg(j + 1).arg(q.Type));
        // QuestionSection is not range-checked here; PlaceStrayQuestions deals with a value that
        // the sections do not define.
        q.QuestionSection = ReadInt(file);
        q.ReportSection = readString(file, "report section");
        const int k = MultipleChoiceCount(q.Type);
        for (int i = 0; i < k; ++i)
            q.MultipleAnswer[size_t(i)] = readString(file, "multiple-choice text");
        c.Questions.push_back(std::move(q));
    }
    // A section takes at least 8 bytes: its name's count and its subsection count.
    const qint32 s = readCount(file, 8, "section");
    // Counts above 0xFFFF are refused even when the file is large enough to hold them.
    if (s > 0xFFFF)
        throw ExchangeFileError(QStringLiteral("The file has more sections than a questionnaire can hold."));
    for (qint32 l = 0; l < s; ++l) {
        SSection section;
        section.Name = readString(file, "section name");
        // A subsection is at least the 4-byte count of its name.
        const qint32 subs = readCount(file, 4, "subsection");
        if (subs > 0xFFFF)
            throw ExchangeFileError(QStringLiteral("A section has more subsections than it can hold."));
        for (qint32 m = 0; m < subs; ++m)
            section.Subsections.push_back(SSubsection{readString(file, "subsection name"), {}});
        c.Sections.push_back(std::move(section));
    }
    // Reaching the end here with bytes left means a count was wrong, even though every item
    // parsed.
    expectEnd(file);
    return c;
}

// The holder place is found once, at the first stray question, and every later stray question
// shares it. Questions with a defined place are not touched, and a file without stray questions
// gets no new section or subsection.
bool QuestionnaireFile::PlaceStrayQuestions(Contents &contents)
{
    // The lambda unpacks both indexes from QuestionSection. The section must lie within the file's
    // sections and the subsection within that section's subsections.
    const auto defined = [&](qint32 packed) {
        const int section = SectionIndexOf(packed);
        const int sub = SubsectionIndexOf(packed);
        return section >= 0 && section < int(contents.Sections.size()) && sub >= 0
            && sub < int(contents.Sections[size_t(section)].Subsections.size());
    };
    bool placed = false;
    qint32 holder = -1;
    for (tagRQuestion &q : contents.Questions) {
        if (defined(q.QuestionSection))
            continue;
        if (holder < 0) {
            // The first subsection of the first section that has one; without
            // any, a new subsection in the last section, or a new section.
            for (size_t s = 0; s < contents.Sections.size() && holder < 0; ++s)
                if (!contents.Sections[s].Subsections.empty())
                    holder = PackQuestionSection(int(s), 0);
            if (holder < 0) {
                if (contents.Sections.empty())
                    contents.Sections.push_back(SSection{QStringLiteral("New Section"), {}});
                // Getting here means no section has a subsection. The subsection just added is
                // therefore index 0 of the last section.
                contents.Sections.back().Subsections.push_back(SSubsection{QStringLiteral("New Subsection"), {}});
                holder = PackQuestionSection(int(contents.Sections.size()) - 1, 0);
            }
        }
        q.QuestionSection = holder;
        placed = true;
    }
    return placed;
}

// The header comes from the list entry, not from a database read; only the questions and sections
// are read.
QuestionnaireFile::Contents QuestionnaireFile::FromDatabase(Database &db, const SQList &entry)
{
    Contents c;
    c.Name = entry.Name;
    c.Standard = entry.Standard;
    c.ReportTemplate = entry.ReportTemplate;
    c.Questions = QuestionnaireDatabase::ReadQuestions(db, entry.Name);
    c.Sections = QuestionnaireDatabase::ReadSections(db, entry.Name);
    return c;
}

Outcome QuestionnaireFile::WriteQuestionnaireFile(Database &db, const QuestionnaireList &list, int index,
                                                  const QString &path)
{
    if (index < 0 || index >= list.QuestionnaireCount() || path.isEmpty())
        return Outcome::Failed();
    return ExchangeFileAccess::Save(path, [&](QIODevice &file) {
        Write(file, FromDatabase(db, list.QuestionnaireEntries[size_t(index)]));
    });
}

// The whole file is loaded into a QBuffer, which is not sequential. This lets readCount's size
// check apply to every count.
Outcome QuestionnaireFile::ReadQuestionnaireFile(Database &db, QuestionnaireList &list, const QString &path,
                                                 const NameResolver &resolveName)
{
    QBuffer buffer;
    const Outcome loaded = ExchangeFileAccess::Load(path, buffer, ReadErrorText, ReadErrorCaption);
    if (!loaded)
        return loaded;
    return ReadQuestionnaireFile(db, list, buffer, path, resolveName);
}

Outcome QuestionnaireFile::ReadQuestionnaireFile(Database &db, QuestionnaireList &list, QIODevice &file,
                                                 const QString &path, const NameResolver &resolveName)
{
    // Every parse defect maps to this one generic message, and the ExchangeFileError's own text is
    // dropped.
    const Outcome unreadable = Outcome::Failed(ReadErrorText, ReadErrorCaption);
    Contents c;
    try {
        c = Read(file);
    } catch (const ExchangeFileError &) {
        return unreadable;
    }
    PlaceStrayQuestions(c);

    // The name must be new, among the listed and the stored questionnaires,
    // and usable as a file name.
    QString name = c.Name;
    try {
        for (;;) {
            // On each pass the current name is checked against both the list and the table.
            // `stored` is a copy, so RepairLoneSurrogates leaves `name` intact, and a nonzero
            // result means an unpaired surrogate, which is refused like an invalid name.
            const bool duplicate = list.Find(name) >= 0 || isStoredName(db, name);
            QString stored = name;
            if (!duplicate && QuestionnaireName::IsValid(name) && RepairLoneSurrogates(stored) == 0)
                break;
            // With no resolver, the first unusable name ends the import with no message.
            name = resolveName ? resolveName(name, duplicate) : QString();
            if (name.isEmpty())
                return Outcome::Failed();
        }
    } catch (const DatabaseError &e) {
        return ExchangeFileAccess::DatabaseFailed(e.message());
    }

    SQList entry;
    entry.Name = name;
    entry.Standard = c.Standard;
    entry.ReportTemplate = c.ReportTemplate;
    entry.NumberOfQuestions = qint32(c.Questions.size());
    try {
        Transaction transaction(db);
        db.Execute(QStringLiteral("INSERT INTO Questionnaires (Name, Standard, ReportTemplate, NumberOfQuestions, FileName) "
                                  "VALUES (?, ?, ?, ?, ?)"),
                   {name, c.Standard, c.ReportTemplate, entry.NumberOfQuestions, path});
        // The new row's ID is written into every question, answer, section and subsection row, and
        // into the list entry.
        entry.ID = qint32(db.LastInsertRowId());
        const QVariant nameParam = nameValue(name);
        // Rows already stored under this name are deleted before inserting, so old rows cannot mix
        // with the imported ones.
        db.Execute(QStringLiteral("DELETE FROM Questions WHERE Name = ?"), {nameParam});
        db.Execute(QStringLiteral("DELETE FROM MultipleAnswers WHERE Name = ?"), {nameParam});
        auto question = db.Query(QStringLiteral(
            "INSERT INTO Questions (ID, Name, QuestionNum, Question, Type, QuestionSection, ReportSection) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)"));
        auto answer = db.Query(QStringLiteral(
            "INSERT INTO MultipleAnswers (ID, Name, QuestionNum, AnswerNum, MultipleAnswer) VALUES (?, ?, ?, ?, ?)"));
        for (size_t j = 0; j < c.Questions.size(); ++j) {
            const tagRQuestion &q = c.Questions[j];
            // QuestionNum is the zero-based position in the file.
            question.Add(entry.ID).Add(name).Add(qint64(j)).Add(q.Question).Add(q.Type)
                .Add(q.QuestionSection).Add(q.ReportSection).Run();
            const int k = MultipleChoiceCount(q.Type);
            for (int a = 0; a < k; ++a)
                answer.Add(entry.ID).Add(name).Add(qint64(j)).Add(a).Add(q.MultipleAnswer[size_t(a)]).Run();
        }
        db.Execute(QStringLiteral("DELETE FROM Sections WHERE Name = ?"), {nameParam});
        db.Execute(QStringLiteral("DELETE FROM Subsections WHERE Name = ?"), {nameParam});
        auto section = db.Query(QStringLiteral("INSERT INTO Sections (ID, Name, SectionNum, Section) VALUES (?, ?, ?, ?)"));
        auto subsection = db.Query(QStringLiteral(
            "INSERT INTO Subsections (ID, Name, SectionNum, SubsectionNum, Subsection) VALUES (?, ?, ?, ?, ?)"));
        for (size_t l = 0; l < c.Sections.size(); ++l) {
            // SectionNum and SubsectionNum are the zero-based file positions, the same indexes
            // PlaceStrayQuestions checks QuestionSection against.
            section.Add(entry.ID).Add(name).Add(qint64(l)).Add(c.Sections[l].Name).Run();
            for (size_t m = 0; m < c.Sections[l].Subsections.size(); ++m)
                subsection.Add(entry.ID).Add(name).Add(qint64(l)).Add(qint64(m))
                    .Add(c.Sections[l].Subsections[m].Name).Run();
        }
        transaction.Commit();
    } catch (const DatabaseError &e) {
        return ExchangeFileAccess::DatabaseFailed(e.message());
    }
    // The entry is pushed only after Commit, so a DatabaseError leaves the list unchanged.
    list.QuestionnaireEntries.push_back(std::move(entry));
    return Outcome();
}
