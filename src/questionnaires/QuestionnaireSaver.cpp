/*
 * Saves one questionnaire document. Backups come first; then a single transaction deletes and
 * reinserts the name's Questions, Reports and MultipleAnswers rows by walking the outline, updates
 * or inserts its Questionnaires row, and rewrites its Sections and Subsections. When the list is
 * saveable, its table is rewritten in the same transaction. The list is edited as a working copy
 * that replaces the caller's list only after the commit, and the document is marked saved last.
 */
#include "QuestionnaireSaver.h"

#include "QuestionnaireDatabase.h"
#include "QuestionnaireDocument.h"
#include "QuestionnaireList.h"
#include "platform/AppLog.h"
#include "platform/Database.h"


namespace {
const QString TraceSource = QStringLiteral("\\Sections");

} // namespace

int QuestionnaireSaver::Save(Database &questionDB, const Folders &folders, QuestionnaireDocument &document,
                             QuestionnaireList &list, const AppLog *log)
{
    const tagTEMPLATEHEADER &header = document.Header();
    const QuestionnaireOutline &tree = document.Outline();
    if (log)
        log->WriteLogLine(TraceSource, QStringLiteral("Save()"), QString(), 265);
    // Both backup copies first: the rows and the list then change together
    // in one transaction, so the file holds the old state or the new one.
    QuestionnaireDatabase::Backup(questionDB, folders.QuestionDirectory);
    // The list is checked before the second backup. A failure that carries a message, such as a
    // missing file, aborts the save as a DatabaseError. A silent failure only skips the
    // project-folder backup and the list write.
    const Outcome listSaveable = list.CheckSaveable(questionDB);
    if (listSaveable.HasMessage())
        throw DatabaseError(listSaveable.Text());
    if (listSaveable)
        QuestionnaireDatabase::Backup(questionDB, folders.ProjectDirectory);

    const QString &name = header.Name;
    // An empty name binds NULL, so the deletes and the rowid lookup below match no row, since NULL
    // never compares equal in SQL.
    const QVariant nameParam = name.isEmpty() ? QVariant() : QVariant(name);
    int written = 0;
    QuestionnaireList updated = list;
    {
        Transaction transaction(questionDB);
        for (const char *table : {"Questions", "MultipleAnswers", "Reports"})
            questionDB.Execute(QStringLiteral("DELETE FROM %1 WHERE Name = ?").arg(QLatin1String(table)), {nameParam});

        auto question = questionDB.Query(QStringLiteral(
            "INSERT INTO Questions (Name, QuestionNum, Question, Type, QuestionSection, ReportSection) VALUES (?, ?, ?, ?, ?, ?)"));
        auto report = questionDB.Query(QStringLiteral(
            "INSERT INTO Reports (Name, QuestionNum, AnswerNum, ReportText) VALUES (?, ?, ?, ?)"));
        auto answer = questionDB.Query(QStringLiteral(
            "INSERT INTO MultipleAnswers (Name, QuestionNum, AnswerNum, MultipleAnswer) VALUES (?, ?, ?, ?)"));

        // `done` makes each question index be written at most once, and `written` gives
        // consecutive QuestionNum values in outline order. Example: subsections holding [3, 1] and
        // [1, 0] write question 3 as 0, question 1 as 1 and question 0 as 2; the repeated 1 is
        // skipped.
        std::vector<bool> done(header.Questions.size(), false);
        for (size_t s = 0; s < tree.size(); ++s) {
            for (size_t sub = 0; sub < tree[s].Subsections.size(); ++sub) {
                for (const qint32 index : tree[s].Subsections[sub].Questions) {
                    if (index < 0 || size_t(index) >= header.Questions.size() || done[size_t(index)])
                        continue;
                    done[size_t(index)] = true;
                    const tagRQuestion &q = header.Questions[size_t(index)];
                    // QuestionSection is recomputed from the question's place in the outline, not
                    // taken from q.QuestionSection. Section 2, subsection 1 packs to 0x00010002.
                    question.Add(name).Add(written).Add(q.Question).Add(q.Type)
                        .Add(PackQuestionSection(int(s), int(sub))).Add(q.ReportSection).Run();
                    const CharPointer texts = header.ReportTexts.Entry(index);
                    for (int a = 0; a < 6; ++a)
                        report.Add(name).Add(written).Add(a).Add(texts.Texts[size_t(a)]).Run();
                    const int k = MultipleChoiceCount(q.Type);
                    for (int a = 0; a < k; ++a)
                        answer.Add(name).Add(written).Add(a).Add(q.MultipleAnswer[size_t(a)]).Run();
                    ++written;
                }
            }
        }

        // With several rows of this name, only the lowest rowid is updated. FileName is cleared in
        // both branches.
        const QVariant first = questionDB.QueryValue(
            QStringLiteral("SELECT rowid FROM Questionnaires WHERE Name = ? ORDER BY rowid LIMIT 1"), {nameParam});
        if (first.isNull()) {
            questionDB.Execute(QStringLiteral("INSERT INTO Questionnaires (Name, Standard, ReportTemplate, NumberOfQuestions, "
                                              "FileName) VALUES (?, ?, ?, ?, '')"),
                               {name, header.Standard, header.ReportTemplate, written});
        } else {
            questionDB.Execute(QStringLiteral("UPDATE Questionnaires SET Name = ?, Standard = ?, ReportTemplate = ?, "
                                              "NumberOfQuestions = ?, FileName = '' WHERE rowid = ?"),
                               {name, header.Standard, header.ReportTemplate, written, first});
        }

        for (const char *table : {"Sections", "Subsections"})
            questionDB.Execute(QStringLiteral("DELETE FROM %1 WHERE Name = ?").arg(QLatin1String(table)), {nameParam});
        auto section = questionDB.Query(QStringLiteral("INSERT INTO Sections (Name, SectionNum, Section) VALUES (?, ?, ?)"));
        auto subsection = questionDB.Query(QStringLiteral(
            "INSERT INTO Subsections (Name, SectionNum, SubsectionNum, Subsection) VALUES (?, ?, ?, ?)"));
        for (size_t s = 0; s < tree.size(); ++s) {
            section.Add(name).Add(qint64(s)).Add(tree[s].Name).Run();
            for (size_t sub = 0; sub < tree[s].Subsections.size(); ++sub)
                subsection.Add(name).Add(qint64(s)).Add(qint64(sub)).Add(tree[s].Subsections[sub].Name).Run();
        }

        // The entry gets the number of rows actually written, not the header's NumberOfQuestions.
        updated.AddOrUpdate(name, header.Standard, header.ReportTemplate, written);
        updated.Sort();
        // Without a saveable list the table is left untouched, though the working copy still
        // replaces `list` after the commit.
        if (listSaveable)
            QuestionnaireList::WriteEntries(questionDB, updated.QuestionnaireEntries);
        transaction.Commit();
    }

    // Memory follows the file only once the file holds the new state.
    list = std::move(updated);
    document.MarkSaved();
    if (log)
        log->WriteLogLine(TraceSource, QStringLiteral("Save()"), QStringLiteral("FileSaved"), 557);
    return written;
}
