/*
 * Checks that the questionnaire exchange files (a .qtn questionnaire and its .rpt report-text
 * companion) import into the database and export back byte for byte. Expected bytes are built by
 * hand from the file layout with `wstr` and `GoldenBytes::Le32`, never by the writers, so a writer
 * and a reader cannot agree on a wrong layout. Each test goes through the `ExchangeFiles` fixture,
 * which loads `list` from `db` before any import, so every import appends to that list and its
 * tables. Refused imports are checked against the fixture's table dumps to show that nothing in
 * the database or the list changed and that no prompt was shown.
 */
#include "questionnaires/QuestionnaireSchema.h"
#include "GoldenBytes.h"
#include "QuestionnaireFixture.h"
#include "questionnaires/Pocketfuncs.h"
#include "questionnaires/QuestionnaireDatabase.h"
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
    // Writes a length-prefixed UTF-16LE string. The count includes the terminator, so "Site"
    // becomes Le32(5), then S,0,i,0,t,0,e,0, then two zero bytes: 14 bytes in all. Only ASCII
    // input gives valid UTF-16 this way, because each byte becomes one code unit.
    const QByteArray text(ascii);
    QByteArray b = GoldenBytes::Le32(quint32(text.size() + 1));
    for (char c : text) {
        b.append(c);
        b.append('\0');
    }
    // The two zero bytes are the terminating code unit that the count of length + 1 already
    // includes. An empty string therefore takes 6 bytes: Le32(1) and 00 00.
    b.append(2, '\0');
    return b;
}

// "Site": question 0 "Tanks?" (code 6 with section replacement) in
// General/Owner; question 1 "Pick" (code 12, three texts) in General/Tanks.
QByteArray goldenQtn()
{
    // Field order: name, standard, template, question count, then for each question its text,
    // packed type, packed section, report section and any choice texts, then the section count and
    // each section with its subsection count and names. Question 1's section 0x10000 puts
    // subsection 1 in the high half and section 0 in the low half, which places it in
    // General/Tanks.
    return wstr("Site") + wstr("E1527") + wstr("c:\\t.doc") + GoldenBytes::Le32(2)
        + wstr("Tanks?") + GoldenBytes::Le32(0x10006) + GoldenBytes::Le32(0) + wstr("0")
        + wstr("Pick") + GoldenBytes::Le32(12) + GoldenBytes::Le32(0x10000) + wstr("Visit") + wstr("a") + wstr("b") + wstr("c")
        + GoldenBytes::Le32(1) + wstr("General") + GoldenBytes::Le32(2) + wstr("Owner") + wstr("Tanks");
}
// Holds the report texts for "Site": the name, a question count of 2, then six texts per question.
// Each text is "{qNaM}", except question 1 answer 3, which is empty. An empty text still takes a
// slot, so the file always has 12 texts.
QByteArray goldenRpt()
{
    QByteArray b = wstr("Site") + GoldenBytes::Le32(2);
    // Each non-empty text is six ASCII characters and takes 4 + 12 + 2 = 18 bytes. One question's
    // six texts therefore take 6 * 18 bytes, and the report-file cases cut out that length.
    for (int q = 0; q < 2; ++q)
        for (int a = 0; a < 6; ++a)
            b += (q == 1 && a == 3) ? wstr("") : wstr(QByteArray("{q" + QByteArray::number(q) + "a" + QByteArray::number(a) + "}").constData());
    return b;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as "<missing>", so a comparison with the expected bytes
    // fails visibly instead of matching an empty result.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList entryNames(const QuestionnaireList &list)
{
    QStringList out;
    for (const SQList &e : list.QuestionnaireEntries)
        out.append(e.Name);
    return out;
}

// A resolver that offers no new name. The tests show that this gives up the import whenever the
// name is taken or unusable.
QuestionnaireFile::NameResolver noRename()
{
    return [](const QString &, bool) { return QString(); };
}

// Collects the message texts of an import's failures so they can be compared as one list.
QStringList texts(const std::vector<Outcome> &failures)
{
    QStringList out;
    for (const Outcome &o : failures)
        out.append(o.Text());
    return out;
}

// The exact outcomes, text and caption, that an unreadable file must give. The tests compare
// against them with equality, so any change to the wording breaks those checks.
const Outcome QtnUnreadable = Outcome::Failed(QStringLiteral("Cannot read Questionnaire file."),
                                              QStringLiteral("Error Cannot Read Questionnaire"));
const Outcome RptUnreadable = Outcome::Failed(QStringLiteral("Cannot read Questionnaire Report file."),
                                              QStringLiteral("Error Cannot Read Questionnaire Report"));
} // namespace

// Test fixture that adds a questionnaire list loaded from the fixture's database. It also has
// helpers that feed bytes to the two readers through an in-memory buffer.
class ExchangeFiles : public QuestionnaireFixture
{
protected:
    void SetUp() override
    {
        QuestionnaireFixture::SetUp();
        // The list must mirror the tables before an import, because the readers check names
        // against it and append new entries to it.
        ASSERT_TRUE(list.LoadQuestionnaireList(db));
    }
    // The source path is fixed, and the golden test expects it in the last column of the
    // Questionnaires row. `resolver` is called when the file's name cannot be used as it stands.
    Outcome importQtn(const QByteArray &bytes, const QuestionnaireFile::NameResolver &resolver = noRename())
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        return QuestionnaireFile::ReadQuestionnaireFile(db, list, buffer, QStringLiteral("c:\\in\\site.qtn"), resolver);
    }
    // `index` selects the list entry whose questionnaire the report texts belong to.
    Outcome importRpt(const QByteArray &bytes, int index)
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
    // Imports the golden pair, checks every table row it creates, then writes both files back out
    // and expects the original bytes.
    ASSERT_TRUE(importQtn(goldenQtn()));
    ASSERT_EQ(list.QuestionnaireCount(), 1);
    const SQList &e = list.QuestionnaireEntries[0];
    EXPECT_EQ(e.Name, QStringLiteral("Site"));
    EXPECT_EQ(e.Standard, QStringLiteral("E1527"));
    EXPECT_EQ(e.ReportTemplate, QStringLiteral("c:\\t.doc"));
    EXPECT_EQ(e.NumberOfQuestions, 2);
    // With a single row in Questionnaires, this count query returns that row's ID, which must
    // match the new list entry's ID.
    EXPECT_EQ(e.ID, count(QStringLiteral("SELECT ID FROM Questionnaires")));
    EXPECT_TRUE(e.FileName.isEmpty());
    // The imported row records the buffer's source path given by `importQtn`, while the list
    // entry's FileName stays empty.
    EXPECT_EQ(dump(QStringLiteral("Questionnaires")), QStringList{QStringLiteral("Site|E1527|c:\\t.doc|2|c:\\in\\site.qtn")});
    const QString id = QString::number(e.ID);
    // The packed values are stored unchanged: 65542 is 0x10006 and 65536 is 0x10000, as written in
    // the golden file.
    EXPECT_EQ(dump(QStringLiteral("Questions")),
              (QStringList{id + QStringLiteral("|Site|0|Tanks?|65542|0|0"), id + QStringLiteral("|Site|1|Pick|12|65536|Visit")}));
    EXPECT_EQ(dump(QStringLiteral("MultipleAnswers")),
              (QStringList{id + QStringLiteral("|Site|1|0|a"), id + QStringLiteral("|Site|1|1|b"), id + QStringLiteral("|Site|1|2|c")}));
    EXPECT_EQ(dump(QStringLiteral("Sections")), QStringList{id + QStringLiteral("|Site|0|General")});
    EXPECT_EQ(dump(QStringLiteral("Subsections")),
              (QStringList{id + QStringLiteral("|Site|0|0|Owner"), id + QStringLiteral("|Site|0|1|Tanks")}));

    ASSERT_TRUE(importRpt(goldenRpt(), 0));
    // All 12 slots are stored, including the empty text for question 1 answer 3.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Reports WHERE ID = ?"), {id}), 12);
    EXPECT_EQ(db.QueryValue(QStringLiteral("SELECT ReportText FROM Reports WHERE QuestionNum = 1 AND AnswerNum = 2")).toString(),
              QStringLiteral("{q1a2}"));
    EXPECT_TRUE(prompts.service.shown().isEmpty());

    const QString qtn = dir.file(QStringLiteral("out.qtn"));
    ASSERT_TRUE(QuestionnaireFile::WriteQuestionnaireFile(db, list, 0, qtn));
    // `CompanionPath` turns out.qtn into out.rpt in the same folder, and the last check reads that
    // file back.
    ASSERT_TRUE(ReportTextFile::WriteReportFile(db, list, 0, ReportTextFile::CompanionPath(qtn)));
    EXPECT_EQ(readAll(qtn), goldenQtn());
    EXPECT_EQ(readAll(dir.file(QStringLiteral("out.rpt"))), goldenRpt());
}

TEST_F(ExchangeFiles, EmptyQuestionnaireFiles)
{
    // A list entry with only a name and zero questions, written without touching the tables.
    list.QuestionnaireEntries.push_back(SQList{QStringLiteral("E"), QString(), QString(), QString(), 0, 0});
    const QString qtn = dir.file(QStringLiteral("e.qtn"));
    ASSERT_TRUE(QuestionnaireFile::WriteQuestionnaireFile(db, list, 0, qtn));
    ASSERT_TRUE(ReportTextFile::WriteReportFile(db, list, 0, ReportTextFile::CompanionPath(qtn)));
    // The 28 bytes are the name "E" (8 bytes), an empty standard and an empty template (6 bytes
    // each, count 1 for the terminator), a question count of 0 and a section count of 0. The
    // report file is the name and a zero count.
    EXPECT_EQ(readAll(qtn).toHex(' '), QByteArray("02 00 00 00 45 00 00 00 01 00 00 00 00 00 01 00 00 00 00 00 "
                                                  "00 00 00 00 00 00 00 00"));
    EXPECT_EQ(readAll(dir.file(QStringLiteral("e.rpt"))).toHex(' '), QByteArray("02 00 00 00 45 00 00 00 00 00 00 00"));
}

TEST_F(ExchangeFiles, ExportFailuresAreReported)
{
    ASSERT_TRUE(importQtn(goldenQtn()));
    // Index -1 and index 1 are both out of range for a one-entry list, and an empty path is
    // refused too. None of these writes may create x.qtn, which the later check confirms.
    EXPECT_FALSE(QuestionnaireFile::WriteQuestionnaireFile(db, list, -1, dir.file(QStringLiteral("x.qtn"))));
    EXPECT_FALSE(QuestionnaireFile::WriteQuestionnaireFile(db, list, 1, dir.file(QStringLiteral("x.qtn"))));
    EXPECT_FALSE(QuestionnaireFile::WriteQuestionnaireFile(db, list, 0, QString()));
    // A file that cannot be written says where and why, in the file
    // system's own words.
    const QString noFolder = dir.file(QStringLiteral("no/such/folder/x.qtn"));
    // The folder does not exist, so the open fails. The expected message is the path in quotes
    // followed by a reason of non-zero length from the file system.
    const Outcome unwritable = QuestionnaireFile::WriteQuestionnaireFile(db, list, 0, noFolder);
    EXPECT_FALSE(unwritable);
    const QString prefix = QStringLiteral("The questionnaire could not be written to '") + noFolder + QStringLiteral("': ");
    EXPECT_TRUE(unwritable.Text().startsWith(prefix)) << unwritable.Text().toStdString();
    EXPECT_GT(unwritable.Text().size(), prefix.size()) << "the reason is missing";
    EXPECT_EQ(unwritable.Caption(), QStringLiteral("Write Error"));
    EXPECT_EQ(unwritable.MessageIcon(), Outcome::ErrorIcon);
    // A report write into a missing folder also fails with a message. Index 3 fails because there
    // is no such entry.
    EXPECT_TRUE(ReportTextFile::WriteReportFile(db, list, 0, dir.file(QStringLiteral("no/such/folder/x.rpt"))).HasMessage());
    EXPECT_FALSE(ReportTextFile::WriteReportFile(db, list, 3, dir.file(QStringLiteral("x.rpt"))));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("x.qtn"))));
    // An unopenable file is silent.
    const Outcome missingQtn = QuestionnaireFile::ReadQuestionnaireFile(db, list, dir.file(QStringLiteral("missing.qtn")), noRename());
    EXPECT_FALSE(missingQtn);
    EXPECT_FALSE(missingQtn.HasMessage());
    const Outcome missingRpt = ReportTextFile::ReadReportFile(db, list, dir.file(QStringLiteral("missing.rpt")), 0);
    EXPECT_FALSE(missingRpt);
    EXPECT_FALSE(missingRpt.HasMessage());
    EXPECT_TRUE(prompts.service.shown().isEmpty()); // core code never shows a box
}

TEST_F(ExchangeFiles, CompanionNameComesFromTheFileNameOnly)
{
    // Only the extension of the last path component is replaced or added. Dots in folder names are
    // ignored, and a leading-dot name such as ".hidden" is treated as all extension, so it becomes
    // ".rpt".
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
    // The golden pair is stored first, so a prefix that parsed in full would show up as a change
    // in the dumps.
    ASSERT_TRUE(importQtn(goldenQtn()));
    ASSERT_TRUE(importRpt(goldenRpt(), 0));
    // Every name conflict resolves to "Renamed", so a refused import can only come from the cut
    // bytes and not from the name "Site" being taken.
    QuestionnaireFile::NameResolver rename = [](const QString &, bool) { return QStringLiteral("Renamed"); };
    const QStringList before = dumpAll();
    const auto entries = list.QuestionnaireEntries;

    const QByteArray qtn = goldenQtn();
    // Tries every prefix shorter than the whole file, from zero bytes up to one byte short. Each
    // must give exactly the unreadable outcome, and the `<< length` output names any prefix that
    // does not.
    for (int length = 0; length < qtn.size(); ++length) {
        EXPECT_EQ(importQtn(qtn.left(length), rename), QtnUnreadable) << length;
    }
    const QByteArray rpt = goldenRpt();
    for (int length = 0; length < rpt.size(); ++length) {
        EXPECT_EQ(importRpt(rpt.left(length), 0), RptUnreadable) << length;
    }
    EXPECT_TRUE(prompts.service.shown().isEmpty());
    // The dumps and the list after all the cut imports must equal the snapshots taken before them.
    EXPECT_EQ(dumpAll(), before);
    EXPECT_EQ(list.QuestionnaireEntries, entries);
}

// Every damaged file is refused with the read message and changes nothing.
TEST_F(ExchangeFiles, DamagedFilesAreRefused)
{
    // Pieces of a valid one-question file. The cases below splice wrong counts, types or strings
    // into them.
    const QByteArray head = wstr("Site") + wstr("E1527") + wstr("c:\\t.doc");
    const QByteArray q0 = wstr("Tanks?") + GoldenBytes::Le32(0x10006) + GoldenBytes::Le32(0) + wstr("0");
    const QByteArray sections = GoldenBytes::Le32(1) + wstr("General") + GoldenBytes::Le32(2) + wstr("Owner") + wstr("Tanks");
    // Builds a one-question file whose only variable parts are the packed type and the packed
    // section of question "Q".
    auto withType = [&](quint32 type, quint32 qs) { return head + GoldenBytes::Le32(1) + wstr("Q") + GoldenBytes::Le32(type) + GoldenBytes::Le32(qs) + wstr("0") + sections; };
    // The string limit case has exactly 255001 * 2 = 510002 bytes after its count, so the file is
    // long enough and only the count's size can cause the refusal. 0xFFFFFFFF and 0x80000002 are
    // negative when read as signed 32-bit values.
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
        // The counts must lead exactly to the end of the file: a flipped
        // bit in a count leaves the rest of the file unread.
        {"a byte after the last item", goldenQtn() + QByteArray(1, '\0')},
        {"a question count too small", head + GoldenBytes::Le32(1) + q0 + GoldenBytes::Le32(0) + sections},
        {"a section count too small", head + GoldenBytes::Le32(1) + q0 + GoldenBytes::Le32(0) + wstr("General")
                                           + GoldenBytes::Le32(2) + wstr("Owner") + wstr("Tanks")},
        // A name that is not valid Unicode would be stored as another name.
        {"a lone high surrogate in the name", GoldenBytes::Le32(7) + QByteArray("S\0i\0t\0e\0 \0\x00\xd8\0\0", 14)
                                                  + wstr("E1527") + wstr("c:\\t.doc") + GoldenBytes::Le32(1) + q0 + sections},
        {"a lone low surrogate in the name", GoldenBytes::Le32(3) + QByteArray("\x00\xdcS\0\0\0", 6) + wstr("E1527")
                                                 + wstr("c:\\t.doc") + GoldenBytes::Le32(1) + q0 + sections},
    };
    // No import has happened in this test, so each refused case must also leave the list empty.
    const QStringList before = dumpAll();
    for (const auto &c : cases) {
        EXPECT_EQ(importQtn(c.bytes), QtnUnreadable) << c.what;
        EXPECT_EQ(dumpAll(), before) << c.what;
        EXPECT_EQ(list.QuestionnaireCount(), 0) << c.what;
    }
    // A well-formed variant of the same bytes is accepted.
    EXPECT_TRUE(importQtn(withType(0x10001, 0x10000)));

    // Report files: the count is checked against the file and the questionnaire.
    const QStringList stored = dumpAll();
    // The golden report has two questions, but the stored questionnaire has one. A count of 2 is
    // therefore too many even though the bytes are complete. A count of 0 with one question's 108
    // bytes following leaves bytes unread. Le32(300000) is a text length beyond what the reader
    // accepts.
    const struct { const char *what; QByteArray bytes; } reports[] = {
        {"negative count", wstr("Site") + GoldenBytes::Le32(0xFFFFFFFF)},
        {"count past the file", wstr("Site") + GoldenBytes::Le32(400000)},
        {"more questions than the questionnaire", wstr("Site") + GoldenBytes::Le32(2) + goldenRpt().mid(wstr("Site").size() + 4)},
        {"fewer questions than the questionnaire", wstr("Site") + GoldenBytes::Le32(0)},
        {"a count too small for the file", wstr("Site") + GoldenBytes::Le32(0) + goldenRpt().mid(wstr("Site").size() + 4, 6 * 18)},
        {"a byte after the last text", wstr("Site") + GoldenBytes::Le32(1) + goldenRpt().mid(wstr("Site").size() + 4, 6 * 18)
                                            + QByteArray(1, 'x')},
        {"text too long", wstr("Site") + GoldenBytes::Le32(1) + GoldenBytes::Le32(300000)},
    };
    for (const auto &c : reports) {
        EXPECT_EQ(importRpt(c.bytes, 0), RptUnreadable) << c.what;
        EXPECT_EQ(dumpAll(), stored) << c.what;
    }
    // Index 5 has no list entry, so a well-formed file is still refused.
    EXPECT_FALSE(importRpt(goldenRpt(), 5)); // no such entry
    // The same texts with the right count are read.
    EXPECT_TRUE(importRpt(wstr("Site") + GoldenBytes::Le32(1) + goldenRpt().mid(wstr("Site").size() + 4, 6 * 18), 0));
}

// A name with an unpaired surrogate never replaces the questionnaire whose
// name it would be stored as; in other texts such a unit becomes U+FFFD.
TEST_F(ExchangeFiles, TextsThatAreNotValidUnicode)
{
    // First stores a questionnaire named "Site ?", using the name a damaged name could be stored
    // as.
    QByteArray site = goldenQtn();
    site.replace(0, wstr("Site").size(), wstr("Site ?"));
    ASSERT_TRUE(importQtn(site));
    const QStringList before = dumpAll();
    QByteArray lone = goldenQtn();
    // Replaces the name with "Site " followed by a lone 0xD800 unit: 7 units counting the
    // terminator. Even with a resolver that would rename it, the import is refused, and "Site ?"
    // keeps its rows and its list entry.
    lone.replace(0, wstr("Site").size(), GoldenBytes::Le32(7) + QByteArray("S\0i\0t\0e\0 \0\x00\xd8\0\0", 14));
    EXPECT_EQ(importQtn(lone, [](const QString &, bool) { return QStringLiteral("Renamed"); }), QtnUnreadable);
    EXPECT_EQ(dumpAll(), before);
    EXPECT_EQ(entryNames(list), QStringList{QStringLiteral("Site ?")});

    // A surrogate in a question text or a choice.
    QByteArray text = goldenQtn();
    // Swaps the question text "Tanks?" for T, a lone 0xDC00 unit and k (count 4 with the
    // terminator). The import succeeds, and the unit is stored as U+FFFD.
    const QByteArray tanks = wstr("Tanks?");
    text.replace(text.indexOf(tanks), tanks.size(), GoldenBytes::Le32(4) + QByteArray("T\0\x00\xdck\0\0\0", 8));
    ASSERT_TRUE(importQtn(text));
    EXPECT_EQ(db.QueryValue(QStringLiteral("SELECT Question FROM Questions WHERE Name = 'Site' AND QuestionNum = 0")).toString(),
              QStringLiteral("T\ufffdk"));
}

// A name that only the table holds (a list out of step with it) is taken too.
TEST_F(ExchangeFiles, ANameStoredButNotListedIsTaken)
{
    // After the import, the list is emptied while the tables keep "Site", so only the table can
    // report the name as taken.
    ASSERT_TRUE(importQtn(goldenQtn()));
    list.QuestionnaireEntries.clear();
    QStringList asked;
    // The resolver must be called once with duplicate set. Its answer "Site 2" is used, and only
    // one questionnaire named "Site" remains.
    ASSERT_TRUE(importQtn(goldenQtn(), [&](const QString &name, bool duplicate) {
        asked.append(name + (duplicate ? QStringLiteral(" (taken)") : QString()));
        return QStringLiteral("Site 2");
    }));
    EXPECT_EQ(asked, QStringList{QStringLiteral("Site (taken)")});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Questionnaires WHERE Name = 'Site'")), 1);
}

// Questions in a section or subsection the file does not define are
// imported where the questionnaire window's loader puts them.
TEST_F(ExchangeFiles, StrayQuestionsArePlacedAsTheLoaderPlacesThem)
{
    // Each question has no choice texts and report section "0". Only the text and the packed
    // section vary, with the low 16 bits as the section and the high 16 bits as the subsection.
    const QByteArray head = wstr("Site") + wstr("E1527") + wstr("c:\\t.doc");
    auto question = [](const char *text, quint32 packed) {
        return wstr(text) + GoldenBytes::Le32(1) + GoldenBytes::Le32(packed) + wstr("0");
    };
    // Expected placements: a section past the last one moves to the last section's first
    // subsection, and a subsection past the end moves to subsection 0. When the last section has
    // no subsections, "New Subsection" is added to it, and with no sections at all, "New Section"
    // with "New Subsection" is created.
    const struct {
        const char *what;
        QByteArray bytes;
        QStringList questions;   // Question@QuestionSection, in order
        QStringList sections;    // section: subsections
    } cases[] = {
        {"section past the sections",
         head + GoldenBytes::Le32(2) + question("kept", 0x10001) + question("stray", 0x00002)
             + GoldenBytes::Le32(2) + wstr("Empty") + GoldenBytes::Le32(0) + wstr("S") + GoldenBytes::Le32(2) + wstr("a") + wstr("b"),
         {"kept@65537", "stray@1"}, {"Empty:", "S:a,b"}},
        {"subsection past the subsections",
         head + GoldenBytes::Le32(1) + question("stray", 0x20000) + GoldenBytes::Le32(1) + wstr("S") + GoldenBytes::Le32(1) + wstr("a"),
         {"stray@0"}, {"S:a"}},
        {"sections without subsections",
         head + GoldenBytes::Le32(1) + question("stray", 0) + GoldenBytes::Le32(2) + wstr("A") + GoldenBytes::Le32(0)
             + wstr("B") + GoldenBytes::Le32(0),
         {"stray@1"}, {"A:", "B:New Subsection"}},
        {"no sections at all", head + GoldenBytes::Le32(1) + question("stray", 0) + GoldenBytes::Le32(0),
         {"stray@0"}, {"New Section:New Subsection"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from empty tables and an empty list, so "Site" is free and the reads
        // below see only this case's rows.
        db.Execute(QStringLiteral("DELETE FROM Questionnaires"));
        for (const char *table : {"Questions", "Sections", "Subsections"})
            db.Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        list.QuestionnaireEntries.clear();
        // Compared with a default `Outcome`, so the import must succeed without any message.
        ASSERT_EQ(importQtn(c.bytes), Outcome());
        QStringList questions;
        for (const tagRQuestion &q : QuestionnaireDatabase::ReadQuestions(db, QStringLiteral("Site")))
            questions.append(q.Question + QStringLiteral("@%1").arg(q.QuestionSection));
        EXPECT_EQ(questions, c.questions);
        QStringList sections;
        for (const SSection &section : QuestionnaireDatabase::ReadSections(db, QStringLiteral("Site"))) {
            QStringList subs;
            for (const SSubsection &sub : section.Subsections)
                subs.append(sub.Name);
            sections.append(section.Name + QLatin1Char(':') + subs.join(QLatin1Char(',')));
        }
        EXPECT_EQ(sections, c.sections);
    }
}

TEST_F(ExchangeFiles, DatabaseFailureMidImportLeavesEverythingAsItWas)
{
    // The trigger makes every insert into Subsections fail. Those inserts come after the
    // questionnaire and question rows, so the rows already written must be rolled back.
    db.Execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Subsections BEGIN SELECT RAISE(ABORT, 'full'); END"));
    const QStringList before = dumpAll();
    // The database failed, not the file: the message says so.
    const Outcome failed = importQtn(goldenQtn());
    EXPECT_FALSE(failed);
    // The message names the database rather than the file and ends with the trigger's "full" text.
    // Its caption is "Error", not "Write Error".
    EXPECT_TRUE(failed.Text().startsWith(QStringLiteral("The questionnaire database could not be written: ")))
        << failed.Text().toStdString();
    EXPECT_TRUE(failed.Text().endsWith(QStringLiteral("full"))) << failed.Text().toStdString();
    EXPECT_EQ(failed.Caption(), QStringLiteral("Error"));
    EXPECT_EQ(failed.MessageIcon(), Outcome::ErrorIcon);
    EXPECT_EQ(dumpAll(), before);
    EXPECT_EQ(list.QuestionnaireCount(), 0);
    // No transaction may be left open after the failure.
    EXPECT_EQ(db.TransactionDepth(), 0);
}

TEST_F(ExchangeFiles, TakenOrUnusableNamesAreAskedForAgain)
{
    // "Site" is stored and listed, and "Other" is added only to the list. Both names must count as
    // taken.
    ASSERT_TRUE(importQtn(goldenQtn()));
    list.QuestionnaireEntries.push_back(SQList{QStringLiteral("Other"), {}, {}, {}, 0, 0});

    QStringList asked;
    QStringList answers{QStringLiteral("Other"), QStringLiteral("a/b"), QStringLiteral("Site 2")};
    // Records each name it is asked about and whether it was taken or unusable, then hands out the
    // next prepared answer. Once the answers run out, the default resolver is used instead.
    auto resolver = [&](const QString &name, bool duplicate) {
        asked.append(name + (duplicate ? QStringLiteral(" (taken)") : QStringLiteral(" (unusable)")));
        return answers.takeFirst();
    };
    ASSERT_TRUE(importQtn(goldenQtn(), resolver));
    // "Other" is rejected as taken and "a/b" as unusable, so the resolver is asked three times
    // before "Site 2" is accepted. "Site 2" then holds the file's two questions.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Site (taken)"), QStringLiteral("Other (taken)"), QStringLiteral("a/b (unusable)")}));
    EXPECT_EQ(entryNames(list), (QStringList{QStringLiteral("Site"), QStringLiteral("Other"), QStringLiteral("Site 2")}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Questions WHERE Name = 'Site 2'")), 2);

    // Giving up writes nothing.
    const QStringList before = dumpAll();
    // Uses the default resolver, which offers no name, so the taken name "Site" ends the import
    // with no message and no writes.
    const Outcome gaveUp = importQtn(goldenQtn());
    EXPECT_FALSE(gaveUp);
    EXPECT_FALSE(gaveUp.HasMessage());
    EXPECT_EQ(dumpAll(), before);
    EXPECT_EQ(list.QuestionnaireCount(), 3);

    // A name in the file that cannot be a file name is never used as it is.
    QByteArray evil = goldenQtn();
    // A name with backslashes and parent-folder steps counts as unusable even though it is not
    // taken, so the resolver is asked before anything is stored.
    evil.replace(0, wstr("Site").size(), wstr("..\\..\\evil"));
    asked.clear();
    answers = QStringList{QStringLiteral("Safe")};
    ASSERT_TRUE(importQtn(evil, resolver));
    EXPECT_EQ(asked, QStringList{QStringLiteral("..\\..\\evil (unusable)")});
    EXPECT_EQ(list.QuestionnaireEntries.back().Name, QStringLiteral("Safe"));
}

TEST_F(ExchangeFiles, ExportThenImportGivesAnEqualQuestionnaire)
{
    // Builds a questionnaire that covers each accepted type and non-ASCII text, saves it, exports
    // it, and imports it into a second, blank database.
    tagTEMPLATEHEADER header;
    header.Name = QStringLiteral("Round \xe9");
    header.Standard = QStringLiteral("ASTM \u2013 E1527");
    header.ReportTemplate = QStringLiteral("c:\\templates\\phase1.doc");
    QuestionnaireOutline tree{SSection{QStringLiteral("S0"), {SSubsection{QStringLiteral("a"), {}}, SSubsection{QStringLiteral("b"), {}}}},
                              SSection{QStringLiteral("S1"), {SSubsection{QStringLiteral("c"), {}}}}};
    // Every type tested as accepted, some with the 0x10000 flag. 0, 10, 18 and 22 are missing
    // because the damaged-file test refuses them.
    const qint32 types[] = {1, 2, 3, 0x10003, 4, 5, 6, 7, 0x10008, 9, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21};
    for (int i = 0; i < int(std::size(types)); ++i) {
        tagRQuestion q;
        q.Question = QStringLiteral("Question %1 \u00ab\u00bb").arg(i);
        q.Type = types[i];
        q.ReportSection = i % 2 ? QStringLiteral("0") : QStringLiteral("Findings");
        for (int k = 0; k < MultipleChoiceCount(q.Type); ++k)
            q.MultipleAnswer[size_t(k)] = QStringLiteral("choice %1.%2").arg(i).arg(k);
        // Odd questions go to S1/c. Even questions alternate between S0/a and S0/b by (i / 2) % 2,
        // so the tree order differs from the order of i.
        const int s = i % 2, sub = s == 0 ? (i / 2) % 2 : 0;
        q.QuestionSection = PackQuestionSection(s, sub);
        tree[size_t(s)].Subsections[size_t(sub)].Questions.push_back(i);
        header.Questions.push_back(q);
        // A text is set only where (i + a) % 3 is non-zero, so some slots stay unset and must
        // survive the round trip too.
        for (int a = 0; a < 6; ++a)
            if ((i + a) % 3)
                header.ReportTexts.SetReportText(i, a, QStringLiteral("{\\rtf1 %1/%2 \\'ab}").arg(i).arg(a));
    }
    QuestionnaireDocument document;
    document.Load(header, tree);
    QuestionnaireSaver::Save(db, {dir.path(), dir.path()}, document, list);

    // The export folder's name contains a dot, so `CompanionPath` must place round.rpt beside
    // round.qtn and not cut the folder name.
    const QString qtn = dir.file(QStringLiteral("sub.dir/round.qtn"));
    QDir().mkpath(dir.file(QStringLiteral("sub.dir")));
    ASSERT_TRUE(QuestionnaireFile::WriteQuestionnaireFile(db, list, 0, qtn));
    ASSERT_TRUE(ReportTextFile::WriteReportFile(db, list, 0, ReportTextFile::CompanionPath(qtn)));

    // A separate, blank database and list, so the import cannot reuse rows that the export read.
    TempDir otherDir;
    QuestionnaireSchema::CreateBlank(otherDir.file(QuestionnaireSchema::FileName()));
    Database other;
    other.SetDatabaseFile(otherDir.file(QuestionnaireSchema::FileName()));
    QuestionnaireList otherList;
    ASSERT_TRUE(otherList.LoadQuestionnaireList(other));
    ASSERT_TRUE(QuestionnaireFile::ReadQuestionnaireFile(other, otherList, qtn, noRename()));
    ASSERT_TRUE(ReportTextFile::ReadReportFile(other, otherList, ReportTextFile::CompanionPath(qtn), 0));

    // The full questionnaire and its report texts, read back from both databases, must be equal.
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
// `ASSERT_TRUE` inside a void helper only ends this helper, not the calling test.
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
    // The folder name contains a dot, and at first there is no companion .rpt beside the
    // questionnaire.
    writeFile(qtn, goldenQtn());

    // No companion: imported without report texts, nothing shown.
    auto result = QuestionnaireExchange::Import(db, list, qtn, noRename());
    EXPECT_TRUE(result.Imported);
    EXPECT_FALSE(result.ReportsRead);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Reports")), 0);
    EXPECT_TRUE(result.Failures.empty());

    // A broken companion: the questionnaire stays, its message is told.
    writeFile(dir.file(QStringLiteral("in.dir/site.rpt")), goldenRpt().left(40));
    result = QuestionnaireExchange::Import(db, list, qtn, [](const QString &, bool) { return QStringLiteral("Second"); });
    EXPECT_TRUE(result.Imported);
    EXPECT_FALSE(result.ReportsRead);
    ASSERT_EQ(result.Failures.size(), 1u);
    EXPECT_EQ(result.Failures[0], RptUnreadable);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Questions WHERE Name = 'Second'")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Reports")), 0);

    // A good pair, exported again, gives the same bytes.
    writeFile(dir.file(QStringLiteral("in.dir/site.rpt")), goldenRpt());
    // A fresh database with a good pair shows that `Import` reads both files. `Export` must then
    // write both files with the golden bytes.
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
    // Export fails for an index with no entry and for a folder that does not exist.
    EXPECT_FALSE(QuestionnaireExchange::Export(other, otherList, 1, out));
    EXPECT_FALSE(QuestionnaireExchange::Export(other, otherList, 0, fresh.file(QStringLiteral("none/out.qtn"))));

    // A broken questionnaire file: nothing at all changes.
    const QStringList before = dumpAll();
    const auto entries = list.QuestionnaireEntries;
    // A questionnaire file cut to 77 bytes fails with the questionnaire's read message alone.
    // Neither the tables nor the list change.
    writeFile(qtn, goldenQtn().left(77));
    result = QuestionnaireExchange::Import(db, list, qtn, [](const QString &, bool) { return QStringLiteral("Third"); });
    EXPECT_FALSE(result.Imported);
    EXPECT_EQ(texts(result.Failures), QStringList{QuestionnaireFile::ReadErrorText});
    EXPECT_TRUE(prompts.service.shown().isEmpty());
    EXPECT_EQ(dumpAll(), before);
    EXPECT_EQ(list.QuestionnaireEntries, entries);
}

// The companion is found whatever the letter case of its name.
TEST_F(ExchangeFiles, CompanionInAnyLetterCase)
{
    // The companion's name differs in case from the questionnaire's, in both the base name and the
    // extension. `FindCompanion` must return the path of the file that exists.
    const struct { const char *qtn; const char *rpt; } cases[] = {
        {"SITE.QTN", "SITE.RPT"},
        {"Site.qtn", "Site.Rpt"},
        {"site.Qtn", "site.rpt"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.qtn);
        TempDir folder;
        const QString qtn = folder.file(QLatin1String(c.qtn));
        writeFile(qtn, goldenQtn());
        writeFile(folder.file(QLatin1String(c.rpt)), goldenRpt());
        EXPECT_EQ(ReportTextFile::FindCompanion(qtn), folder.file(QLatin1String(c.rpt)));
        // Each case uses a new name, so the resolver settles the taken "Site" and the Reports
        // count applies only to this case's entry.
        const QString name = QStringLiteral("Case %1").arg(++n);
        const auto result = QuestionnaireExchange::Import(db, list, qtn, [&](const QString &, bool) { return name; });
        EXPECT_TRUE(result.Imported);
        EXPECT_TRUE(result.ReportsRead);
        EXPECT_TRUE(result.Failures.empty());
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Reports WHERE Name = ?"), {list.QuestionnaireEntries.back().Name}), 12);
    }
    // Without any companion the expected name is kept, and nothing is read.
    TempDir folder;
    // When no companion exists, the expected path keeps the base name's case and gets a lower-case
    // ".rpt".
    EXPECT_EQ(ReportTextFile::FindCompanion(folder.file(QStringLiteral("A.QTN"))), folder.file(QStringLiteral("A.rpt")));
}

// What an import tells when the file or the database fails: the file's read
// message only for the file, one message naming the database for the
// database.
TEST_F(ExchangeFiles, ImportFailuresNameWhatFailed)
{
    const QString dbFailure = QStringLiteral("The questionnaire database could not be written: ");
    const QString qtn = dir.file(QStringLiteral("in/site.qtn"));
    QDir().mkpath(dir.file(QStringLiteral("in")));
    writeFile(qtn, goldenQtn());
    // Report texts long enough to need many more pages than the questions.
    QByteArray bigRpt = wstr("Site") + GoldenBytes::Le32(2);
    const QByteArray longText = wstr(QByteArray(60000, 'x').constData());
    for (int i = 0; i < 12; ++i)
        bigRpt += longText;

    enum Setup { NotADatabase, EmptyFile, ReadOnlyConnection, FullAtOnce, FullWhileWritingReports, CompanionUnreadable };
    const struct {
        const char *what;
        Setup setup;
        bool imported;
        QStringList failures; // the starts of the messages
    } cases[] = {
        {"no database at all", NotADatabase, false, {dbFailure}},
        {"an empty file", EmptyFile, false, {dbFailure}},
        {"a read-only database", ReadOnlyConnection, false, {dbFailure}},
        {"a full disk", FullAtOnce, false, {dbFailure}},
        // SQLite gives up the whole transaction on a full disk: nothing stays.
        {"a disk that fills with the report texts", FullWhileWritingReports, false, {dbFailure}},
        {"a companion that cannot be read", CompanionUnreadable, true, {ReportTextFile::ReadErrorText}},
    };
    // Each case gets its own blank database and a good companion. Any file or folder a previous
    // case left at the companion path is removed first.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir scratch;
        QuestionnaireSchema::CreateBlank(scratch.file(QuestionnaireSchema::FileName()));
        Database target;
        target.SetDatabaseFile(scratch.file(QuestionnaireSchema::FileName()));
        QuestionnaireList targetList;
        ASSERT_TRUE(targetList.LoadQuestionnaireList(target));
        QFile::remove(dir.file(QStringLiteral("in/site.rpt")));
        QDir(dir.file(QStringLiteral("in/site.rpt"))).removeRecursively();
        writeFile(dir.file(QStringLiteral("in/site.rpt")), goldenRpt());
        switch (c.setup) {
        case NotADatabase:
        case EmptyFile:
            // The connection is closed before the database file is overwritten with bytes that are
            // not a database, or emptied.
            target.Close();
            writeFile(target.DatabaseFile(), c.setup == EmptyFile ? QByteArray() : QByteArray("not a database"));
            break;
        case ReadOnlyConnection:
            target.Execute(QStringLiteral("PRAGMA query_only = ON"));
            break;
        case FullAtOnce:
            // A question text that needs pages of its own.
            writeFile(qtn, QByteArray(goldenQtn()).replace(wstr("Tanks?"), longText));
            target.QueryValue(QStringLiteral("PRAGMA max_page_count = %1")
                                  .arg(target.QueryValue(QStringLiteral("PRAGMA page_count")).toInt()));
            break;
        case FullWhileWritingReports:
            writeFile(dir.file(QStringLiteral("in/site.rpt")), bigRpt);
            // Twenty spare pages leave room for the questionnaire rows but not for the long report
            // texts. The failure therefore comes part-way through the import.
            target.QueryValue(QStringLiteral("PRAGMA max_page_count = %1")
                                  .arg(target.QueryValue(QStringLiteral("PRAGMA page_count")).toInt() + 20));
            break;
        case CompanionUnreadable:
            QFile::remove(dir.file(QStringLiteral("in/site.rpt")));
            // A folder at the companion's path makes the companion unreadable while the
            // questionnaire imports normally.
            QDir().mkpath(dir.file(QStringLiteral("in/site.rpt")));
            break;
        }
        const auto result = QuestionnaireExchange::Import(target, targetList, qtn, noRename());
        // Restores the golden questionnaire, because the full-at-once case replaced it on disk.
        writeFile(qtn, goldenQtn());
        EXPECT_EQ(result.Imported, c.imported);
        EXPECT_FALSE(result.ReportsRead);
        ASSERT_EQ(result.Failures.size(), size_t(c.failures.size()));
        for (int i = 0; i < c.failures.size(); ++i)
            EXPECT_TRUE(result.Failures[size_t(i)].Text().startsWith(c.failures[i])) << result.Failures[size_t(i)].Text().toStdString();
        EXPECT_EQ(targetList.QuestionnaireCount(), c.imported ? 1 : 0);
        // The table count is skipped where the file is not a usable database.
        if (c.setup != NotADatabase && c.setup != EmptyFile) {
            EXPECT_EQ(target.QueryValue(QStringLiteral("SELECT count(*) FROM Questions")).toInt(), c.imported ? 2 : 0);
        }
    }
    EXPECT_TRUE(prompts.service.shown().isEmpty());
}
