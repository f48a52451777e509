#include "questionnaires/QuestionnaireSchema.h"
#include "GoldenBytes.h"
#include "QuestionnaireFixture.h"
#include "questionnaires/Pocketfuncs.h"
#include "questionnaires/QuestionnaireExchange.h"
#include "questionnaires/QuestionnaireFile.h"
#include "questionnaires/QuestionnaireList.h"
#include "questionnaires/QuestionnaireDocument.h"
#include "questionnaires/QuestionnaireSaver.h"
#include "questionnaires/ReportTextFile.h"

#include <QBuffer>
#include <QFile>

namespace {
// Bytes written out from the file layout, independent of the writers.
QByteArray wstr(const char *ascii)
{
    const QByteArray text(ascii);
    QByteArray b = GoldenBytes::Le32(quint32(text.size() + 1));
    for (char c : text) {
        b.append(c);
        b.append('\0');
    }
    b.append(2, '\0');
    return b;
}

// "Site": question 0 "Tanks?" (code 6 with section replacement) in
// General/Owner; question 1 "Pick" (code 12, three texts) in General/Tanks.
QByteArray goldenQtn()
{
    return wstr("Site") + wstr("E1527") + wstr("c:\\t.doc") + GoldenBytes::Le32(2)
        + wstr("Tanks?") + GoldenBytes::Le32(0x10006) + GoldenBytes::Le32(0) + wstr("0")
        + wstr("Pick") + GoldenBytes::Le32(12) + GoldenBytes::Le32(0x10000) + wstr("Visit") + wstr("a") + wstr("b") + wstr("c")
        + GoldenBytes::Le32(1) + wstr("General") + GoldenBytes::Le32(2) + wstr("Owner") + wstr("Tanks");
}
QByteArray goldenRpt()
{
    QByteArray b = wstr("Site") + GoldenBytes::Le32(2);
    for (int q = 0; q < 2; ++q)
        for (int a = 0; a < 6; ++a)
            b += (q == 1 && a == 3) ? wstr("") : wstr(QByteArray("{q" + QByteArray::number(q) + "a" + QByteArray::number(a) + "}").constData());
    return b;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList entryNames(const QuestionnaireList &list)
{
    QStringList out;
    for (const SQList &e : list.QuestionnaireEntries)
        out.append(e.Name);
    return out;
}

QuestionnaireFile::NameResolver noRename()
{
    return [](const QString &, bool) { return QString(); };
}
} // namespace

class ExchangeFiles : public QuestionnaireFixture
{
protected:
    void SetUp() override
    {
        QuestionnaireFixture::SetUp();
        ASSERT_TRUE(list.LoadQuestionnaireList(db));
    }
    bool importQtn(const QByteArray &bytes, const QuestionnaireFile::NameResolver &resolver = noRename())
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        return QuestionnaireFile::ReadQuestionnaireFile(db, list, buffer, QStringLiteral("c:\\in\\site.qtn"), resolver);
    }
    bool importRpt(const QByteArray &bytes, int index)
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        return ReportTextFile::ReadReportFile(db, list, buffer, index);
    }

    QuestionnaireList list;
};

TEST_F(ExchangeFiles, GoldenPairImportsAsWrittenAndExportsByteForByte)
{
    ASSERT_TRUE(importQtn(goldenQtn()));
    ASSERT_EQ(list.QuestionnaireCount(), 1);
    const SQList &e = list.QuestionnaireEntries[0];
    EXPECT_EQ(e.Name, QStringLiteral("Site"));
    EXPECT_EQ(e.Standard, QStringLiteral("E1527"));
    EXPECT_EQ(e.ReportTemplate, QStringLiteral("c:\\t.doc"));
    EXPECT_EQ(e.NumberOfQuestions, 2);
    EXPECT_EQ(e.ID, count(QStringLiteral("SELECT ID FROM Questionnaires")));
    EXPECT_TRUE(e.FileName.isEmpty());
    EXPECT_EQ(dump(QStringLiteral("Questionnaires")), QStringList{QStringLiteral("Site|E1527|c:\\t.doc|2|c:\\in\\site.qtn")});
    const QString id = QString::number(e.ID);
    EXPECT_EQ(dump(QStringLiteral("Questions")),
              (QStringList{id + QStringLiteral("|Site|0|Tanks?|65542|0|0"), id + QStringLiteral("|Site|1|Pick|12|65536|Visit")}));
    EXPECT_EQ(dump(QStringLiteral("MultipleAnswers")),
              (QStringList{id + QStringLiteral("|Site|1|0|a"), id + QStringLiteral("|Site|1|1|b"), id + QStringLiteral("|Site|1|2|c")}));
    EXPECT_EQ(dump(QStringLiteral("Sections")), QStringList{id + QStringLiteral("|Site|0|General")});
    EXPECT_EQ(dump(QStringLiteral("Subsections")),
              (QStringList{id + QStringLiteral("|Site|0|0|Owner"), id + QStringLiteral("|Site|0|1|Tanks")}));

    ASSERT_TRUE(importRpt(goldenRpt(), 0));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Reports WHERE ID = ?"), {id}), 12);
    EXPECT_EQ(db.QueryValue(QStringLiteral("SELECT ReportText FROM Reports WHERE QuestionNum = 1 AND AnswerNum = 2")).toString(),
              QStringLiteral("{q1a2}"));
    EXPECT_TRUE(prompts.service.shown().isEmpty());

    const QString qtn = dir.file(QStringLiteral("out.qtn"));
    ASSERT_TRUE(QuestionnaireFile::WriteQuestionnaireFile(db, list, 0, qtn));
    ASSERT_TRUE(ReportTextFile::WriteReportFile(db, list, 0, ReportTextFile::CompanionPath(qtn)));
    EXPECT_EQ(readAll(qtn), goldenQtn());
    EXPECT_EQ(readAll(dir.file(QStringLiteral("out.rpt"))), goldenRpt());
}

TEST_F(ExchangeFiles, EmptyQuestionnaireFiles)
{
    list.QuestionnaireEntries.push_back(SQList{QStringLiteral("E"), QString(), QString(), QString(), 0, 0});
    const QString qtn = dir.file(QStringLiteral("e.qtn"));
    ASSERT_TRUE(QuestionnaireFile::WriteQuestionnaireFile(db, list, 0, qtn));
    ASSERT_TRUE(ReportTextFile::WriteReportFile(db, list, 0, ReportTextFile::CompanionPath(qtn)));
    EXPECT_EQ(readAll(qtn).toHex(' '), QByteArray("02 00 00 00 45 00 00 00 01 00 00 00 00 00 01 00 00 00 00 00 "
                                                  "00 00 00 00 00 00 00 00"));
    EXPECT_EQ(readAll(dir.file(QStringLiteral("e.rpt"))).toHex(' '), QByteArray("02 00 00 00 45 00 00 00 00 00 00 00"));
}

TEST_F(ExchangeFiles, ExportFailuresAreReported)
{
    ASSERT_TRUE(importQtn(goldenQtn()));
    EXPECT_FALSE(QuestionnaireFile::WriteQuestionnaireFile(db, list, -1, dir.file(QStringLiteral("x.qtn"))));
    EXPECT_FALSE(QuestionnaireFile::WriteQuestionnaireFile(db, list, 1, dir.file(QStringLiteral("x.qtn"))));
    EXPECT_FALSE(QuestionnaireFile::WriteQuestionnaireFile(db, list, 0, QString()));
    EXPECT_FALSE(QuestionnaireFile::WriteQuestionnaireFile(db, list, 0, dir.file(QStringLiteral("no/such/folder/x.qtn"))));
    EXPECT_FALSE(ReportTextFile::WriteReportFile(db, list, 0, dir.file(QStringLiteral("no/such/folder/x.rpt"))));
    EXPECT_FALSE(ReportTextFile::WriteReportFile(db, list, 3, dir.file(QStringLiteral("x.rpt"))));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("x.qtn"))));
    EXPECT_FALSE(QuestionnaireFile::ReadQuestionnaireFile(db, list, dir.file(QStringLiteral("missing.qtn")), noRename()));
    EXPECT_FALSE(ReportTextFile::ReadReportFile(db, list, dir.file(QStringLiteral("missing.rpt")), 0));
    EXPECT_TRUE(prompts.service.shown().isEmpty()); // an unopenable file is silent
}

TEST_F(ExchangeFiles, CompanionNameComesFromTheFileNameOnly)
{
    const struct { const char *in; const char *out; } cases[] = {
        {"c:\\data\\site.qtn", "c:\\data\\site.rpt"},
        {"/home/u/site.qtn", "/home/u/site.rpt"},
        {"/home/u/my.v2/site", "/home/u/my.v2/site.rpt"},
        {"c:\\my.dir\\site", "c:\\my.dir\\site.rpt"},
        {"site.tar.qtn", "site.tar.rpt"},
        {"site", "site.rpt"},
        {"/a/.hidden", "/a/.rpt"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReportTextFile::CompanionPath(QLatin1String(c.in)), QLatin1String(c.out)) << c.in;
}

TEST_F(ExchangeFiles, EveryCutOfTheFilesIsRefusedAndChangesNothing)
{
    ASSERT_TRUE(importQtn(goldenQtn()));
    ASSERT_TRUE(importRpt(goldenRpt(), 0));
    QuestionnaireFile::NameResolver rename = [](const QString &, bool) { return QStringLiteral("Renamed"); };
    const QStringList before = dumpAll();
    const auto entries = list.QuestionnaireEntries;

    const QByteArray qtn = goldenQtn();
    for (int length = 0; length < qtn.size(); ++length) {
        prompts.service.clear();
        EXPECT_FALSE(importQtn(qtn.left(length), rename)) << length;
        ASSERT_EQ(prompts.service.shown().size(), 1) << length;
        EXPECT_EQ(prompts.service.shown()[0].text, QStringLiteral("Cannot read Questionnaire file."));
        EXPECT_EQ(prompts.service.shown()[0].caption, QStringLiteral("Error Cannot Read Questionnaire"));
    }
    const QByteArray rpt = goldenRpt();
    for (int length = 0; length < rpt.size(); ++length) {
        prompts.service.clear();
        EXPECT_FALSE(importRpt(rpt.left(length), 0)) << length;
        ASSERT_EQ(prompts.service.shown().size(), 1) << length;
        EXPECT_EQ(prompts.service.shown()[0].text, QStringLiteral("Cannot read Questionnaire Report file."));
        EXPECT_EQ(prompts.service.shown()[0].caption, QStringLiteral("Error Cannot Read Questionnaire Report"));
    }
    EXPECT_EQ(dumpAll(), before);
    EXPECT_EQ(list.QuestionnaireEntries, entries);
}

TEST_F(ExchangeFiles, OutOfRangeCountsTypesAndSectionsAreRefused)
{
    const QByteArray head = wstr("Site") + wstr("E1527") + wstr("c:\\t.doc");
    const QByteArray q0 = wstr("Tanks?") + GoldenBytes::Le32(0x10006) + GoldenBytes::Le32(0) + wstr("0");
    const QByteArray sections = GoldenBytes::Le32(1) + wstr("General") + GoldenBytes::Le32(2) + wstr("Owner") + wstr("Tanks");
    auto withType = [&](quint32 type, quint32 qs) { return head + GoldenBytes::Le32(1) + wstr("Q") + GoldenBytes::Le32(type) + GoldenBytes::Le32(qs) + wstr("0") + sections; };
    const struct { const char *what; QByteArray bytes; } cases[] = {
        {"negative question count", head + GoldenBytes::Le32(0xFFFFFFFF) + sections},
        {"question count past the file", head + GoldenBytes::Le32(1000) + q0 + sections},
        {"huge question count", head + GoldenBytes::Le32(0x7FFFFFFF) + q0 + sections},
        {"negative section count", head + GoldenBytes::Le32(1) + q0 + GoldenBytes::Le32(0xFFFFFFFF)},
        {"section count past the file", head + GoldenBytes::Le32(1) + q0 + GoldenBytes::Le32(50) + wstr("General") + GoldenBytes::Le32(1) + wstr("Owner")},
        {"negative subsection count", head + GoldenBytes::Le32(1) + q0 + GoldenBytes::Le32(1) + wstr("General") + GoldenBytes::Le32(0xFFFFFFFF)},
        {"subsection count past the file", head + GoldenBytes::Le32(1) + q0 + GoldenBytes::Le32(1) + wstr("General") + GoldenBytes::Le32(9) + wstr("Owner")},
        {"string count above the limit", GoldenBytes::Le32(255001) + QByteArray(510002, '\0')},
        {"string count with the top bit", GoldenBytes::Le32(0x80000002) + QByteArray(8, 'a')},
        {"type 0", withType(0, 0)},
        {"type 10", withType(10, 0)},
        {"type 18", withType(0x10012, 0)},
        {"type 22", withType(22, 0)},
        {"stray type bits", withType(0x20001, 0)},
        {"section index past the sections", withType(1, 1)},
        {"subsection index past the subsections", withType(1, 0x20000)},
        {"questions without sections", head + GoldenBytes::Le32(1) + q0 + GoldenBytes::Le32(0)},
    };
    const QStringList before = dumpAll();
    for (const auto &c : cases) {
        prompts.service.clear();
        EXPECT_FALSE(importQtn(c.bytes)) << c.what;
        EXPECT_EQ(prompts.service.messageTexts(), QStringList{QuestionnaireFile::ReadErrorText}) << c.what;
        EXPECT_EQ(dumpAll(), before) << c.what;
        EXPECT_EQ(list.QuestionnaireCount(), 0) << c.what;
    }
    // A well-formed variant of the same bytes is accepted.
    EXPECT_TRUE(importQtn(withType(0x10001, 0x10000)));

    // Report files: the count is checked against the file and the questionnaire.
    const QStringList stored = dumpAll();
    const struct { const char *what; QByteArray bytes; } reports[] = {
        {"negative count", wstr("Site") + GoldenBytes::Le32(0xFFFFFFFF)},
        {"count past the file", wstr("Site") + GoldenBytes::Le32(400000)},
        {"more questions than the questionnaire", wstr("Site") + GoldenBytes::Le32(2) + goldenRpt().mid(wstr("Site").size() + 4)},
        {"text too long", wstr("Site") + GoldenBytes::Le32(1) + GoldenBytes::Le32(300000)},
    };
    for (const auto &c : reports) {
        prompts.service.clear();
        EXPECT_FALSE(importRpt(c.bytes, 0)) << c.what;
        EXPECT_EQ(prompts.service.messageTexts(), QStringList{ReportTextFile::ReadErrorText}) << c.what;
        EXPECT_EQ(dumpAll(), stored) << c.what;
    }
    EXPECT_FALSE(importRpt(goldenRpt(), 5)); // no such entry
}

TEST_F(ExchangeFiles, DatabaseFailureMidImportLeavesEverythingAsItWas)
{
    db.Execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Subsections BEGIN SELECT RAISE(ABORT, 'full'); END"));
    const QStringList before = dumpAll();
    EXPECT_FALSE(importQtn(goldenQtn()));
    EXPECT_EQ(prompts.service.messageTexts(), QStringList{QuestionnaireFile::ReadErrorText});
    EXPECT_EQ(dumpAll(), before);
    EXPECT_EQ(list.QuestionnaireCount(), 0);
    EXPECT_EQ(db.TransactionDepth(), 0);
}

TEST_F(ExchangeFiles, TakenOrUnusableNamesAreAskedForAgain)
{
    ASSERT_TRUE(importQtn(goldenQtn()));
    list.QuestionnaireEntries.push_back(SQList{QStringLiteral("Other"), {}, {}, {}, 0, 0});

    QStringList asked;
    QStringList answers{QStringLiteral("Other"), QStringLiteral("a/b"), QStringLiteral("Site 2")};
    auto resolver = [&](const QString &name, bool duplicate) {
        asked.append(name + (duplicate ? QStringLiteral(" (taken)") : QStringLiteral(" (unusable)")));
        return answers.takeFirst();
    };
    ASSERT_TRUE(importQtn(goldenQtn(), resolver));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Site (taken)"), QStringLiteral("Other (taken)"), QStringLiteral("a/b (unusable)")}));
    EXPECT_EQ(entryNames(list), (QStringList{QStringLiteral("Site"), QStringLiteral("Other"), QStringLiteral("Site 2")}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Questions WHERE Name = 'Site 2'")), 2);

    // Giving up writes nothing.
    const QStringList before = dumpAll();
    EXPECT_FALSE(importQtn(goldenQtn()));
    EXPECT_EQ(dumpAll(), before);
    EXPECT_EQ(list.QuestionnaireCount(), 3);
    EXPECT_TRUE(prompts.service.shown().isEmpty());

    // A name in the file that cannot be a file name is never used as it is.
    QByteArray evil = goldenQtn();
    evil.replace(0, wstr("Site").size(), wstr("..\\..\\evil"));
    asked.clear();
    answers = QStringList{QStringLiteral("Safe")};
    ASSERT_TRUE(importQtn(evil, resolver));
    EXPECT_EQ(asked, QStringList{QStringLiteral("..\\..\\evil (unusable)")});
    EXPECT_EQ(list.QuestionnaireEntries.back().Name, QStringLiteral("Safe"));
}

TEST_F(ExchangeFiles, ExportThenImportGivesAnEqualQuestionnaire)
{
    tagTEMPLATEHEADER header;
    header.Name = QStringLiteral("Round \xe9");
    header.Standard = QStringLiteral("ASTM \u2013 E1527");
    header.ReportTemplate = QStringLiteral("c:\\templates\\phase1.doc");
    QuestionnaireOutline tree{SSection{QStringLiteral("S0"), {SSubsection{QStringLiteral("a"), {}}, SSubsection{QStringLiteral("b"), {}}}},
                              SSection{QStringLiteral("S1"), {SSubsection{QStringLiteral("c"), {}}}}};
    const qint32 types[] = {1, 2, 3, 0x10003, 4, 5, 6, 7, 0x10008, 9, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21};
    for (int i = 0; i < int(std::size(types)); ++i) {
        tagRQuestion q;
        q.Question = QStringLiteral("Question %1 \u00ab\u00bb").arg(i);
        q.Type = types[i];
        q.ReportSection = i % 2 ? QStringLiteral("0") : QStringLiteral("Findings");
        for (int k = 0; k < MultipleChoiceCount(q.Type); ++k)
            q.MultipleAnswer[size_t(k)] = QStringLiteral("choice %1.%2").arg(i).arg(k);
        const int s = i % 2, sub = s == 0 ? (i / 2) % 2 : 0;
        q.QuestionSection = PackQuestionSection(s, sub);
        tree[size_t(s)].Subsections[size_t(sub)].Questions.push_back(i);
        header.Questions.push_back(q);
        for (int a = 0; a < 6; ++a)
            if ((i + a) % 3)
                header.ReportTexts.SetReportText(i, a, QStringLiteral("{\\rtf1 %1/%2 \\'ab}").arg(i).arg(a));
    }
    QuestionnaireDocument document;
    document.Load(header, tree);
    QuestionnaireSaver::Save(db, {dir.path(), dir.path()}, document, list);

    const QString qtn = dir.file(QStringLiteral("sub.dir/round.qtn"));
    QDir().mkpath(dir.file(QStringLiteral("sub.dir")));
    ASSERT_TRUE(QuestionnaireFile::WriteQuestionnaireFile(db, list, 0, qtn));
    ASSERT_TRUE(ReportTextFile::WriteReportFile(db, list, 0, ReportTextFile::CompanionPath(qtn)));

    TempDir otherDir;
    QuestionnaireSchema::CreateBlank(otherDir.file(QuestionnaireSchema::FileName()));
    Database other;
    other.SetDatabaseFile(otherDir.file(QuestionnaireSchema::FileName()));
    QuestionnaireList otherList;
    ASSERT_TRUE(otherList.LoadQuestionnaireList(other));
    ASSERT_TRUE(QuestionnaireFile::ReadQuestionnaireFile(other, otherList, qtn, noRename()));
    ASSERT_TRUE(ReportTextFile::ReadReportFile(other, otherList, ReportTextFile::CompanionPath(qtn), 0));

    EXPECT_EQ(QuestionnaireFile::FromDatabase(other, otherList.QuestionnaireEntries[0]),
              QuestionnaireFile::FromDatabase(db, list.QuestionnaireEntries[0]));
    EXPECT_EQ(ReportTextFile::FromDatabase(other, header.Name), ReportTextFile::FromDatabase(db, header.Name));
    // The questions come back in tree order with their own texts.
    std::vector<tagRQuestion> expected;
    std::vector<CharPointer> expectedTexts;
    for (const SSection &s : tree)
        for (const SSubsection &sub : s.Subsections)
            for (qint32 i : sub.Questions) {
                expected.push_back(header.Questions[size_t(i)]);
                expectedTexts.push_back(header.ReportTexts.Entry(i));
            }
    const auto imported = QuestionnaireFile::FromDatabase(other, otherList.QuestionnaireEntries[0]);
    EXPECT_EQ(imported.Questions, expected);
    EXPECT_EQ(ReportTextFile::FromDatabase(other, header.Name).Texts, expectedTexts);
    for (size_t s = 0; s < tree.size(); ++s) {
        EXPECT_EQ(imported.Sections[s].Name, tree[s].Name);
        EXPECT_EQ(imported.Sections[s].Subsections.size(), tree[s].Subsections.size());
    }
}

namespace {
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

TEST_F(ExchangeFiles, ImportCommandTakesThePairInOneGo)
{
    const QString qtn = dir.file(QStringLiteral("in.dir/site.qtn"));
    QDir().mkpath(dir.file(QStringLiteral("in.dir")));
    writeFile(qtn, goldenQtn());

    // No companion: imported without report texts, nothing shown.
    auto result = QuestionnaireExchange::Import(db, list, qtn, noRename());
    EXPECT_TRUE(result.Imported);
    EXPECT_FALSE(result.ReportsRead);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Reports")), 0);
    EXPECT_TRUE(prompts.service.shown().isEmpty());

    // A broken companion: the questionnaire stays, its message is shown.
    writeFile(dir.file(QStringLiteral("in.dir/site.rpt")), goldenRpt().left(40));
    result = QuestionnaireExchange::Import(db, list, qtn, [](const QString &, bool) { return QStringLiteral("Second"); });
    EXPECT_TRUE(result.Imported);
    EXPECT_FALSE(result.ReportsRead);
    EXPECT_EQ(prompts.service.messageTexts(), QStringList{ReportTextFile::ReadErrorText});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Questions WHERE Name = 'Second'")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Reports")), 0);

    // A good pair, exported again, gives the same bytes.
    writeFile(dir.file(QStringLiteral("in.dir/site.rpt")), goldenRpt());
    TempDir fresh;
    QuestionnaireSchema::CreateBlank(fresh.file(QuestionnaireSchema::FileName()));
    Database other;
    other.SetDatabaseFile(fresh.file(QuestionnaireSchema::FileName()));
    QuestionnaireList otherList;
    ASSERT_TRUE(otherList.LoadQuestionnaireList(other));
    result = QuestionnaireExchange::Import(other, otherList, qtn, noRename());
    EXPECT_TRUE(result.Imported && result.ReportsRead);
    const QString out = fresh.file(QStringLiteral("out.qtn"));
    ASSERT_TRUE(QuestionnaireExchange::Export(other, otherList, 0, out));
    EXPECT_EQ(readAll(out), goldenQtn());
    EXPECT_EQ(readAll(fresh.file(QStringLiteral("out.rpt"))), goldenRpt());
    EXPECT_FALSE(QuestionnaireExchange::Export(other, otherList, 1, out));
    EXPECT_FALSE(QuestionnaireExchange::Export(other, otherList, 0, fresh.file(QStringLiteral("none/out.qtn"))));

    // A broken questionnaire file: nothing at all changes.
    const QStringList before = dumpAll();
    const auto entries = list.QuestionnaireEntries;
    prompts.service.clear();
    writeFile(qtn, goldenQtn().left(77));
    result = QuestionnaireExchange::Import(db, list, qtn, [](const QString &, bool) { return QStringLiteral("Third"); });
    EXPECT_FALSE(result.Imported);
    EXPECT_EQ(prompts.service.messageTexts(), QStringList{QuestionnaireFile::ReadErrorText});
    EXPECT_EQ(dumpAll(), before);
    EXPECT_EQ(list.QuestionnaireEntries, entries);
}
