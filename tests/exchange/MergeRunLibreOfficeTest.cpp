// The whole merge with our word processor over templates LibreOffice wrote,
// read back by LibreOffice.

#include "MergeFixture.h"

#include "common/FlatOdtTemplate.h"
#include "common/ForkedChild.h"
#include "common/LibreOfficeReader.h"
#include "documents/LibreOfficeConverter.h"
#include "documents/RtfWordEngine.h"

#include <QColor>
#include <QDir>
#include <QImage>

namespace {

// A picture's data, which the reader takes for the text of the paragraph
// that holds the picture.
const QLatin1String PngData("iVBORw0KGgo");

// Cuts out the first run of picture data only. The cut goes from the data's start to the first "="
// after it plus every "=" right after that one, and the result is trimmed. For example, "See the
// photo <data>==" becomes "See the photo". Text without the data comes back just trimmed.
QString withoutPictureData(const QString &text)
{
    const qsizetype at = text.indexOf(PngData);
    if (at < 0)
        return text.trimmed();
    // The data runs to the end of its last line that ends in "=".
    const qsizetype end = text.indexOf(QLatin1Char('='), at);
    // With no "=" after the data, the cut runs to the end of the text.
    qsizetype stop = end < 0 ? text.size() : end;
    while (stop < text.size() && text[stop] == QLatin1Char('='))
        ++stop;
    // Trimming removes the blank that stood before the data, so a paragraph of only data becomes
    // empty and texts() drops it.
    return (text.left(at) + text.mid(stop)).trimmed();
}

// The paragraphs' texts, without empty ones and without picture data.
QStringList texts(const QList<LibreOfficeReader::Paragraph> &paragraphs)
{
    // The result keeps the paragraphs' order, so tests can compare whole documents with one list.
    QStringList out;
    for (const auto &p : paragraphs) {
        const QString t = withoutPictureData(p.text);
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// Counts occurrences of the data start, not paragraphs; a paragraph holding two pictures counts 2.
int pictures(const QList<LibreOfficeReader::Paragraph> &paragraphs)
{
    int n = 0;
    for (const auto &p : paragraphs)
        n += int(p.text.count(PngData));
    return n;
}

// Our engine, for templates it reads without LibreOffice.
ScopedWordEngineFactory ownEngine()
{
    // Each call makes a fresh engine whose URL check accepts every URL.
    return ScopedWordEngineFactory([]() -> std::unique_ptr<WordEngine> {
        return std::make_unique<RtfWordEngine>([](const QUrl &) { return true; });
    });
}

// Our engine, with LibreOffice for the templates it does not read itself.
ScopedWordEngineFactory engineWithConverter()
{
    // The shared pointer's deleter does nothing, so no engine ever deletes the converter that
    // LibreOfficeReader holds; every engine the factory builds shares that one converter.
    const std::shared_ptr<LibreOfficeConverter> converter(&LibreOfficeReader::Converter(),
                                                          [](LibreOfficeConverter *) {});
    return ScopedWordEngineFactory([converter]() -> std::unique_ptr<WordEngine> {
        auto engine = std::make_unique<RtfWordEngine>([](const QUrl &) { return true; });
        engine->SetConverter(converter);
        return engine;
    });
}

} // namespace

TEST_F(MergeFixture, MergeRunReadByLibreOffice)
{
    RD_REQUIRE_LIBREOFFICE();
    // One flat OpenDocument becomes both templates: written as RTF beside the .fodt, and converted
    // to DOCX by LibreOffice, so both merges start from the same headings.
    const QByteArray fodt = FlatOdtTemplate::Build({{FlatOdtTemplate::Standard, "Phase I Environmental Site Assessment"},
                                                    {FlatOdtTemplate::Heading, "Site Description"},
                                                    {FlatOdtTemplate::Standard, "The site lies north of the river."},
                                                    {FlatOdtTemplate::Heading, "Storage Tanks"},
                                                    {FlatOdtTemplate::Standard, "Tanks were looked for."},
                                                    {FlatOdtTemplate::SpacedHeading, "Records"},
                                                    {FlatOdtTemplate::Standard, "End."}},
                                                   true);
    const QString rtfTemplate = dir.file(QStringLiteral("template.rtf"));
    ASSERT_TRUE(FlatOdtTemplate::WriteWithRtf(fodt, dir.file(QStringLiteral("template.fodt")), rtfTemplate));
    const QString docxTemplate = dir.file(QStringLiteral("template.docx"));
    ASSERT_TRUE(writeFile(docxTemplate, LibreOfficeReader::Converter().Convert(dir.file(QStringLiteral("template.fodt")),
                                                                             QStringLiteral("docx"))));
    // Kept to prove below that merging leaves both templates byte for byte as they were.
    const QByteArray rtfBytes = readFile(rtfTemplate);
    const QByteArray docxBytes = readFile(docxTemplate);

    // A plain 60x40 picture of one colour, saved so the third answer can name it by path.
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    const QString photo = dir.file(QStringLiteral("tank.png"));
    ASSERT_TRUE(image.save(photo, "PNG"));

    // Each question's report section names a template heading, which decides where its text goes.
    // The third question has two report texts; the expected list shows the first is used when
    // Bools[0] is true.
    addQuestion(0, 5, QStringLiteral("Site Description"),
                {reportRtf(QStringLiteral("The site is ") + field(QStringLiteral("Description")) + ".")});
    addQuestion(1, 6, QStringLiteral("Storage Tanks"),
                {reportRtf(QStringLiteral("Size\tSerial\\par ") + field(QStringLiteral("Size")) + "\t"
                           + field(QStringLiteral("Serial Number")))});
    addQuestion(2, 1, QStringLiteral("Records"),
                {reportRtf(QStringLiteral("Records were found. ") + field(QStringLiteral("Additional Information"))),
                 reportRtf("No records.")});
    finishQuestionnaire();
    const QString photoPath = photo;
    const qint32 id = addSurvey(QStringLiteral("S"), [&](std::vector<SAnswer> &answers) {
        // Non-ASCII letters check that the text survives both merges and LibreOffice's reading
        // unchanged.
        answers[0].Strings[0] = QStringLiteral("a caf\u00e9 by the na\u00efve river");
        for (int k = 0; k < 3; ++k) {
            SAnswer tank;
            // Three tanks: sizes 1000, 2000 and 3000 with serials T-1 to T-3.
            tank.Ints[0] = 1000 * (k + 1);
            tank.Strings[1] = QStringLiteral("T-%1").arg(k + 1);
            answers[1].Instances.push_back(tank);
        }
        // The count is set together with the instances it counts.
        answers[1].InstanceCount = 3;
        answers[2].Bools[0] = true;
        // The picture marker inside an answer; after the merge the paragraph reads "Records were
        // found. See the photo" once the picture data is cut away.
        answers[2].Strings[0] = QStringLiteral("See the photo <<Picture: ") + photoPath + QStringLiteral(">>");
    });

    // The converter is needed for the DOCX template, which our engine does not read itself.
    const ScopedWordEngineFactory factory = engineWithConverter();

    QStringList outputs;
    for (const QString &templ : {rtfTemplate, docxTemplate}) {
        // The output name comes from the template's suffix, giving "rtf report.doc" and "docx
        // report.doc".
        const QString out = dir.file(QFileInfo(templ).suffix() + QStringLiteral(" report.doc"));
        ASSERT_TRUE(mergedInto(id, templ, out));
        outputs << out;
    }
    EXPECT_EQ(readFile(rtfTemplate), rtfBytes);
    EXPECT_EQ(readFile(docxTemplate), docxBytes);
    // Two messages over both merges; on failure their texts are printed.
    EXPECT_EQ(prompts.service.messageTexts().size(), 2) << prompts.service.messageTexts().join(QLatin1Char('\n')).toStdString();

    // Both outputs are converted in one call; the loop reads the results in the order of
    // `outputs`.
    const QList<QByteArray> xml = LibreOfficeReader::Converter().Convert(outputs, QStringLiteral("fodt"));
    ASSERT_EQ(xml.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const auto paragraphs = LibreOfficeReader::ParseFlatOdt(xml[i]);
        const QStringList all = texts(paragraphs);
        const QString what = outputs[i];
        const QString site = QStringLiteral("The site is a caf\u00e9 by the na\u00efve river.");
        // Each answer text stands right after its heading and before the template's own paragraph
        // under it.
        EXPECT_EQ(all, (QStringList{"Phase I Environmental Site Assessment", "Site Description", site,
                                    "The site lies north of the river.", "Storage Tanks", "Size", "Serial", "1000",
                                    "T-1", "2000", "T-2", "3000", "T-3", "Tanks were looked for.", "Records",
                                    "Records were found. See the photo", "End."}))
            << what.toStdString() << "\n"
            << all.join(QLatin1Char('|')).toStdString();
        // The answers are not headings.
        for (const auto &p : paragraphs) {
            // The records paragraph is matched by its start because its raw text still holds the
            // picture data.
            if (p.text.trimmed() == site || p.text.startsWith(QLatin1String("Records were"))) {
                EXPECT_FALSE(p.style.startsWith(QLatin1String("Phase 1 ESA"))) << p.style.toStdString();
            }
        }
        // The picture must be a real drawing element and appear once, not once per merge or per
        // reading.
        EXPECT_TRUE(xml[i].contains("<draw:image")) << what.toStdString();
        EXPECT_EQ(pictures(paragraphs), 1) << what.toStdString();
    }
}

TEST_F(MergeFixture, PropertyUseListInTheQuestionsSectionReadByLibreOffice)
{
    RD_REQUIRE_LIBREOFFICE();
    // The template has only the questionnaire appendix heading; the expected list shows the
    // questionnaire section written under it, with the first question's line as "Site
    // Description".
    const QByteArray fodt = FlatOdtTemplate::Build({{FlatOdtTemplate::Heading, "Appendix A - Phase I Questionnaire"},
                                                    {FlatOdtTemplate::Standard, "End."}},
                                                   false);
    const QString rtfTemplate = dir.file(QStringLiteral("template.rtf"));
    ASSERT_TRUE(FlatOdtTemplate::WriteWithRtf(fodt, dir.file(QStringLiteral("template.fodt")), rtfTemplate));
    addQuestion(0, 15, QStringLiteral("Uses"),
                {reportRtf(QStringLiteral("Uses: ") + field(QStringLiteral("Property Use List")) + "Seen on site.")});
    addQuestion(1, 5, QStringLiteral("Next"), {reportRtf("Next text.")});
    finishQuestionnaire();
    const qint32 id = addSurvey(QStringLiteral("S"), [](std::vector<SAnswer> &answers) {
        // Three choices are checked; the expected list numbers them 1 to 3 in order, not by their
        // positions.
        answers[0].Bools[1] = answers[0].Bools[4] = answers[0].Bools[8] = true;
    });
    const ScopedWordEngineFactory factory = engineWithConverter();
    const QString out = dir.file(QStringLiteral("report.doc"));
    ASSERT_TRUE(mergedInto(id, rtfTemplate, out));

    // Each item sets its own paragraph: no line spacing word piles up.
    const QByteArray saved = readFile(out);
    // Neither "\sl\" nor "\sl " may appear, that is no \sl control word without a number.
    EXPECT_FALSE(saved.contains("\\sl\\") || saved.contains("\\sl ")) << saved.toStdString();
    const QStringList all = texts(LibreOfficeReader::Paragraphs(out));
    // The first item shares the answer's paragraph after "Uses: ", each later item gets its own,
    // and the text after the field follows as a separate paragraph.
    EXPECT_EQ(all, (QStringList{"Appendix A - Phase I Questionnaire", "Site Description", "Uses: 1.\tLight Industrial",
                                "2.\tHeavy Industrial", "3.\tRetail", "Seen on site.", "2. Question 1", "Next text.",
                                "End."}))
        << all.join(QLatin1Char('|')).toStdString();
}

// The repeated groups under their headings: a text written on one line, one
// with a caption line, and one with header cells; every value is a cell of
// its own paragraph, exactly as the answer wrote it.
TEST_F(MergeFixture, TableAnswersInTheReportReadByLibreOffice)
{
    RD_REQUIRE_LIBREOFFICE();
    const QByteArray fodt = FlatOdtTemplate::Build({{FlatOdtTemplate::Heading, "Storage Tanks"},
                                                    {FlatOdtTemplate::Standard, "After tanks."},
                                                    {FlatOdtTemplate::Heading, "Buildings"},
                                                    {FlatOdtTemplate::Standard, "After buildings."},
                                                    {FlatOdtTemplate::Heading, "PCBs"},
                                                    {FlatOdtTemplate::Standard, "End."}},
                                                   false);
    const QString rtfTemplate = dir.file(QStringLiteral("template.rtf"));
    ASSERT_TRUE(FlatOdtTemplate::WriteWithRtf(fodt, dir.file(QStringLiteral("template.fodt")), rtfTemplate));
    addQuestion(0, 6, QStringLiteral("Storage Tanks"),
                {reportRtf(QStringLiteral("{\\b Tanks: }For ") + field(QStringLiteral("Location"))
                           + QStringLiteral(" the report states: ") + field(QStringLiteral("Contents")) + ".")});
    addQuestion(1, 16, QStringLiteral("Buildings"),
                {reportRtf(QStringLiteral("\\b Buildings:\\b0\\par Building ") + field(QStringLiteral("Building Number"))
                           + QStringLiteral(", used as {\\i ") + field(QStringLiteral("Usage")) + "}.")});
    addQuestion(2, 11 | 0x10000, QStringLiteral("PCBs"),
                {reportRtf(QStringLiteral("Serial\\tab Label\\par ") + field(QStringLiteral("Serial Number")) + "\\tab "
                           + field(QStringLiteral("PCB Label")))});
    finishQuestionnaire();
    const qint32 id = addSurvey(QStringLiteral("S"), [](std::vector<SAnswer> &answers) {
        // Two tanks give two table rows, each with its location and contents filled in.
        const char *tanks[][2] = {{"the north yard", "heating oil"}, {"the east lot", "diesel"}};
        for (const auto &t : tanks) {
            SAnswer tank;
            tank.Strings[3] = QString::fromUtf8(t[0]);
            tank.Strings[4] = QString::fromUtf8(t[1]);
            answers[0].Instances.push_back(tank);
        }
        answers[0].InstanceCount = 2;
        SAnswer building;
        building.Ints[0] = 1;
        building.Strings[0] = QStringLiteral("a garage");
        answers[1].Instances = {building};
        answers[1].InstanceCount = 1;
        SAnswer pcb;
        pcb.Strings[1] = QStringLiteral("X-1");
        pcb.Strings[2] = QStringLiteral("yes");
        answers[2].Instances = {pcb};
        answers[2].InstanceCount = 1;
    });
    // The template is RTF, so our engine reads it without LibreOffice.
    const ScopedWordEngineFactory factory = ownEngine();
    const QString out = dir.file(QStringLiteral("report.doc"));
    ASSERT_TRUE(mergedInto(id, rtfTemplate, out));
    const QStringList all = texts(LibreOfficeReader::Paragraphs(out));
    // Each cell is looked for on its own, so the check does not depend on the order in which
    // LibreOffice lists table cells.
    for (const char *cell : {"For the north yard the report states: heating oil.",
                             "For the east lot the report states: diesel.", "Building 1, used as a garage.", "Serial",
                             "Label", "X-1", "yes", "After tanks.", "End."})
        EXPECT_TRUE(all.contains(QString::fromUtf8(cell))) << cell << " in " << all.join(QLatin1Char('|')).toStdString();
}

// Values inside sentences the question editor wrote: its next run opens with
// \plain, and the text after a field starts with its own blank. A value is
// set off from that text by one blank, in a text written in one reading and
// in a repeated group's table alike.
TEST_F(MergeFixture, ValueAndTheTextAfterItKeepOneBlankReadByLibreOffice)
{
    RD_REQUIRE_LIBREOFFICE();
    const QByteArray fodt = FlatOdtTemplate::Build({{FlatOdtTemplate::Heading, "Site Description"},
                                                    {FlatOdtTemplate::Standard, "After the site."},
                                                    {FlatOdtTemplate::Heading, "Storage Tanks"},
                                                    {FlatOdtTemplate::Standard, "End."}},
                                                   false);
    const QString rtfTemplate = dir.file(QStringLiteral("template.rtf"));
    ASSERT_TRUE(FlatOdtTemplate::WriteWithRtf(fodt, dir.file(QStringLiteral("template.fodt")), rtfTemplate));
    // The opening of the question editor's next run; the text after it begins with its own blank.
    const QString nextRun = QStringLiteral("\\plain\\f0\\fs22 ");
    addQuestion(0, 5, QStringLiteral("Site Description"),
                {reportRtf(QStringLiteral("The fee is ") + field(QStringLiteral("Additional Information")) + nextRun
                           + QStringLiteral(" is developed; it ran for ") + field(QStringLiteral("Number")) + nextRun
                           + QStringLiteral(" years, ") + field(QStringLiteral("Number")) + QStringLiteral("\\b0 in all."))});
    addQuestion(1, 6, QStringLiteral("Storage Tanks"),
                {reportRtf(QStringLiteral("The tank holds ") + field(QStringLiteral("Gallons")) + nextRun
                           + QStringLiteral(" gallons."))});
    finishQuestionnaire();
    const qint32 id = addSurvey(QStringLiteral("S"), [](std::vector<SAnswer> &answers) {
        // A value with a non-ASCII sign; "5 €" followed by " is developed" must give "5 € is
        // developed" with one blank.
        answers[0].Strings[0] = QStringLiteral("5 \u20ac");
        answers[0].Ints[0] = 17;
        SAnswer tank;
        tank.Strings[2] = QStringLiteral("500");
        answers[1].Instances = {tank};
        answers[1].InstanceCount = 1;
    });
    const ScopedWordEngineFactory factory = ownEngine();
    const QString out = dir.file(QStringLiteral("report.doc"));
    // Makes sure the fixture's template path is the file written just above before merging into
    // it.
    ASSERT_EQ(templatePath, rtfTemplate);
    ASSERT_TRUE(mergedInto(id, rtfTemplate, out));
    const QStringList all = texts(LibreOfficeReader::Paragraphs(out));
    for (const QString &sentence :
         {QStringLiteral("The fee is 5 \u20ac is developed; it ran for 17 years, 17 in all."),
          QStringLiteral("The tank holds 500 gallons.")})
        EXPECT_TRUE(all.contains(sentence)) << sentence.toStdString() << " in " << all.join(QLatin1Char('|')).toStdString();
}

namespace {

// A template of two headings in the section header style; `filler` makes
// its text (and so every report of it) that many bytes longer.
QByteArray twoHeadingTemplate(int filler = 0)
{
    // Two headings in style s1, "Phase 1 ESA", with a plain paragraph between them and after the
    // last. `filler` adds that many "z" letters to the paragraph between.
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
           "{\\stylesheet{\\s0 Normal;}{\\s1 Phase 1 ESA;}}\r\n"
           "\\pard\\plain\\s1\\f0\\fs28\\b Site Description\\par\r\n"
           "\\pard\\plain\\f0\\fs22 Between. "
           + QByteArray(filler, 'z')
           + "\\par\r\n"
             "\\pard\\plain\\s1\\f0\\fs28\\b Records\\par\r\n"
             "\\pard\\plain\\f0\\fs22 End.\\par\r\n}";
}

} // namespace

// A report merged once by our engine, for a second merge that must leave it
// as it is.
class EarlierReportTest : public MergeFixture
{
protected:
    // Merges a survey into `path` under the first heading with `text`; the
    // template is `filler` bytes longer than it need be. Returns the survey.
    qint32 mergeEarlierReport(const QString &path, const QString &text, int filler = 0)
    {
        // Writes the template, one question under the first heading and a survey, then merges into
        // `path`.
        writeTemplate(twoHeadingTemplate(filler));
        addQuestion(0, 5, QStringLiteral("Site Description"), {reportRtf(text)});
        finishQuestionnaire();
        const qint32 id = addSurvey(QStringLiteral("S"));
        // The next message that asks for an answer gets No.
        prompts.service.AnswerMessage(PromptService::IdNo);
        merge(id, path);
        EXPECT_TRUE(QFileInfo::exists(path));
        // Clears the recorded messages, so the test sees only those of its own second merge.
        prompts.service.clear();
        return id;
    }

    // A member, so our engine stays installed for as long as the test object lives.
    const ScopedWordEngineFactory factory = ownEngine();
};

// A template whose headings match no question (here: the question's report
// section renamed since the last merge) leaves the earlier report as it was
// and says why.
TEST_F(EarlierReportTest, HeadingsMatchingNoQuestionLeaveItReadByLibreOffice)
{
    RD_REQUIRE_LIBREOFFICE();
    const QString report = dir.file(QStringLiteral("Report.doc"));
    const qint32 id = mergeEarlierReport(report, QStringLiteral("The site was visited."));
    const QString earlier = dir.file(QStringLiteral("earlier.doc"));
    // A copy of the first merge, to compare with the report after the second merge.
    ASSERT_TRUE(QFile::copy(report, earlier));

    // Renames every question's report section, so no heading in the template matches any question.
    questionDB.Execute(QStringLiteral("UPDATE Questions SET ReportSection = 'Site Setting'"));
    merge(id, report);
    EXPECT_EQ(prompts.service.messageTexts(),
              QStringList{QStringLiteral("No section header in the style 'Phase 1 ESA' of the report template '")
                          + QDir::toNativeSeparators(templatePath)
                          + QStringLiteral("' matched a question, so the report '") + QDir::toNativeSeparators(report)
                          + QStringLiteral("' was left as it was.")});
    // Both files are read in one call, and the results keep the order of the list.
    const QStringList texts = LibreOfficeReader::Texts({earlier, report});
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("The site was visited."))) << texts[0].toStdString();
    EXPECT_EQ(texts[1], texts[0]);
}

// A report the disk has no room for: the user is told the system's reason,
// not that the file is open, and the earlier report still reads as the
// earlier merge wrote it.
TEST_F(EarlierReportTest, ADiskWithNoRoomForTheNewOneLeavesItReadByLibreOffice)
{
    RD_REQUIRE_LIBREOFFICE();
    const QString earlier = dir.file(QStringLiteral("earlier.doc"));
    // Longer than the page the full disk has left, so the write stops short.
    const qint32 id = mergeEarlierReport(earlier, QStringLiteral("The first visit."), 32 * 1024);
    // Every report text changes, so a second merge that did write would give a different text.
    questionDB.Execute(QStringLiteral("UPDATE Reports SET ReportText = ?"), {reportRtf(QStringLiteral("The second."))});

    const QString reports = dir.file(QStringLiteral("reports"));
    ASSERT_TRUE(QDir().mkpath(reports));
    const QString report = QDir(reports).filePath(QStringLiteral("Report.doc"));
    const QString after = dir.file(QStringLiteral("after.doc"));
    // The lambda runs in a forked child on a 256 KiB disk at `reports`; its returned bytes come
    // back as child.output.
    const ForkedChild::Result child = ForkedChild::WithSmallDisk(reports, 256 * 1024, [&] {
        // The earlier report is copied onto the small disk before the disk is filled, so the merge
        // has to replace a file that already exists.
        if (!QFile::copy(earlier, report) || !ForkedChild::FillDisk(reports, QStringLiteral("filler"), 4096))
            return QByteArray("the disk could not be prepared");
        prompts.service.clear();
        merge(id, report);
        // Copies whatever is left at `report` after the failed save to a file off the small disk,
        // so the parent can read it.
        QFile::copy(report, after);
        // Messages are joined with the unit separator, which none of them holds, so the parent can
        // split them again.
        return prompts.service.messageTexts().join(QLatin1Char('\x1f')).toUtf8();
    });
    ASSERT_TRUE(child.ran) << child.problem.toStdString();
    const QStringList messages = QString::fromUtf8(child.output).split(QLatin1Char('\x1f'));
    ASSERT_EQ(messages.size(), 1) << child.output.toStdString();
    EXPECT_EQ(messages[0],
              QStringLiteral("The merged document could not be saved\nThe document '") + QDir::toNativeSeparators(report)
                  + QStringLiteral("' could not be saved: No space left on device"));
    const QStringList texts = LibreOfficeReader::Texts({earlier, after});
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("The first visit."))) << texts[0].toStdString();
    // The report after the failed save must read exactly like the earlier merge.
    EXPECT_EQ(texts[1], texts[0]);
}
