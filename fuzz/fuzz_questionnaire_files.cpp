// Feeds arbitrary bytes to the ".qtn" and ".rpt" importers. The first byte
// picks the reader (even: questionnaire file, odd: report-text file of a
// stored two-question questionnaire); the rest is the file. Every run works
// inside a transaction that is rolled back, so the database stays small.
#include "questionnaires/QuestionnaireSchema.h"
#include "platform/Database.h"
#include "platform/PromptService.h"
#include "questionnaires/QuestionnaireFile.h"
#include "questionnaires/QuestionnaireList.h"
#include "questionnaires/ReportTextFile.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {
// The importers hand their messages back and never show one: any prompt
// at all is a fault.
class NoPrompts : public PromptService
{
public:
    Result Message(QObject *, const QString &, const QString &, Buttons, Icon) override { std::abort(); }
    std::optional<QString> Input(QObject *, const QString &, const QString &, const QString &) override { std::abort(); }
    QString OpenFileName(QObject *, const FileDialog &) override { std::abort(); }
    QString SaveFileName(QObject *, const FileDialog &) override { std::abort(); }
    QString ExistingDirectory(QObject *, const QString &, const QString &) override { std::abort(); }
};

struct Setup
{
    QTemporaryDir dir;
    Database db;
    NoPrompts prompts;
    QuestionnaireList list;

    Setup()
    {
        PromptService::Install(&prompts);
        if (!dir.isValid() || !QuestionnaireSchema::CreateBlank(QDir(dir.path()).filePath(QuestionnaireSchema::FileName())))
            std::abort();
        db.SetDatabaseFile(QDir(dir.path()).filePath(QuestionnaireSchema::FileName()));
        db.Open();
        db.Execute(QStringLiteral("PRAGMA synchronous = OFF"));
        db.Execute(QStringLiteral("PRAGMA journal_mode = MEMORY"));
        db.Execute(QStringLiteral("INSERT INTO Questionnaires (Name, NumberOfQuestions) VALUES ('Stored', 2)"));
        db.Execute(QStringLiteral("INSERT INTO Questions (Name, QuestionNum, Question, Type) VALUES ('Stored', 0, 'a', 1)"));
        db.Execute(QStringLiteral("INSERT INTO Questions (Name, QuestionNum, Question, Type) VALUES ('Stored', 1, 'b', 1)"));
        if (!list.LoadQuestionnaireList(db))
            std::abort();
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Setup instance;
    Setup *setup = &instance;
    if (size == 0)
        return 0;
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    buffer.open(QIODevice::ReadOnly);
    QuestionnaireList list = setup->list;
    const auto entries = list.QuestionnaireEntries;
    setup->db.Begin();
    bool ok;
    if (data[0] % 2 == 0) {
        int asked = 0;
        ok = QuestionnaireFile::ReadQuestionnaireFile(setup->db, list, buffer, QStringLiteral("fuzz.qtn"),
                                                      [&asked](const QString &, bool) {
                                                          return ++asked < 3 ? QStringLiteral("Renamed %1").arg(asked) : QString();
                                                      })
                 .Ok();
        if (!ok && list.QuestionnaireEntries != entries)
            std::abort(); // a refused file must leave the list alone
    } else {
        ok = ReportTextFile::ReadReportFile(setup->db, list, buffer, 0).Ok();
    }
    setup->db.Rollback();
    if (setup->db.TransactionDepth() != 0)
        std::abort();
    (void)ok;
    return 0;
}
