#pragma once

#include "QuestionnaireModel.h"
#include "platform/Outcome.h"

#include <QString>
#include <functional>

class Database;
class QIODevice;
class QuestionnaireList;

// The questionnaire exchange file ".qtn": name, standard and report template
// (counted UTF-16 strings), the question count and one block per question
// (text, Type, QuestionSection, report section and the multiple-choice texts
// its type stores), then the section count and per section its name, its
// subsection count and the subsection names. Integers are 32-bit
// little-endian.
class QuestionnaireFile
{
public:
    struct Contents
    {
        QString Name;
        QString Standard;
        QString ReportTemplate;
        std::vector<tagRQuestion> Questions; // file order = QuestionNum
        QuestionnaireOutline Sections;       // names only

        bool operator==(const Contents &) const = default;
    };

    static const QString ReadErrorText;    // "Cannot read Questionnaire file."
    static const QString ReadErrorCaption; // "Error Cannot Read Questionnaire"

    // Serialises; throws ExchangeFileError when the device refuses a write.
    static void Write(QIODevice &file, const Contents &contents);
    // Parses a whole file, which must end with its last item. Every count,
    // type and string is checked, and the name must be valid Unicode (an
    // unpaired surrogate in another text becomes U+FFFD); any defect throws
    // ExchangeFileError, so nothing half-read is ever used.
    static Contents Read(QIODevice &file);
    // Puts each question whose section or subsection the file does not
    // define where the questionnaire window's loader puts it: in the first
    // subsection of the first section that has one, else in a "New
    // Subsection" of the last section (of a "New Section" when there is
    // none). Returns whether any question was moved.
    static bool PlaceStrayQuestions(Contents &contents);

    // The stored questionnaire as the file carries it: header from the list
    // entry, questions in QuestionNum order, sections with their subsections.
    static Contents FromDatabase(Database &db, const SQList &entry);
    // Writes the file of entry `index` of the list. Fails silently when the
    // index or the path is unusable; a file that cannot be written completely
    // fails with ExchangeFileAccess::Save's message (an existing file is
    // then left as it was).
    static Outcome WriteQuestionnaireFile(Database &db, const QuestionnaireList &list, int index, const QString &path);

    // Asked for another name while the file's name is taken by a stored
    // questionnaire (duplicate true) or cannot be used as a name; the answer
    // is checked the same way. An empty answer gives up the import.
    using NameResolver = std::function<QString(const QString &name, bool duplicate)>;

    // Imports a file as a new stored questionnaire: its Questionnaires row
    // (FileName = `path`), questions, multiple-choice texts, sections and
    // subsections, all in one transaction, then a new list entry at the end
    // (unsorted) carrying the row's ID. A missing file, or a name the user
    // gave up on, fails silently; a file that cannot be read or is broken
    // fails with ReadErrorText under ReadErrorCaption, a database error with
    // ExchangeFileAccess::DatabaseFailed; either leaves the database and the
    // list exactly as they were. A name is taken when the list or table
    // Questionnaires holds it.
    static Outcome ReadQuestionnaireFile(Database &db, QuestionnaireList &list, const QString &path,
                                         const NameResolver &resolveName);
    // The same from an open device; `path` is what FileName records.
    static Outcome ReadQuestionnaireFile(Database &db, QuestionnaireList &list, QIODevice &file, const QString &path,
                                      const NameResolver &resolveName);
};
