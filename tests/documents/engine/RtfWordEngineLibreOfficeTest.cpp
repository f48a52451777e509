// Real-client checks: what the engine writes is read by LibreOffice, and
// what LibreOffice writes is read by the engine. Each LibreOffice run is
// slow, so the documents of a test are converted together.

#include "EngineTestSupport.h"

#include "common/FlatOdtTemplate.h"
#include "common/LibreOfficeReader.h"
#include "documents/LibreOfficeConverter.h"

#include <QDir>

using namespace enginetest;

namespace {

// A report template as LibreOffice users write one: the section header
// style is a paragraph style of its own, one heading uses it through an
// automatic style.
const QByteArray TemplateFodt = FlatOdtTemplate::Build({{FlatOdtTemplate::Standard, "Phase I Environmental Site Assessment"},
                                                        {FlatOdtTemplate::Heading, "Site Description"},
                                                        {FlatOdtTemplate::Standard, "The site lies north of the river."},
                                                        {FlatOdtTemplate::SpacedHeading, "Records Review"},
                                                        {FlatOdtTemplate::Standard, "Records were reviewed."},
                                                        {FlatOdtTemplate::Heading, "Caf&#xE9; Area"},
                                                        {FlatOdtTemplate::Standard, "End."}},
                                                       true);

const QString HeadingStyle = QStringLiteral("Phase 1 ESA");

// Writes one answer under (or, for the second heading, in place of) each
// heading, as the merge does, and saves the document under `output`.
void mergeAnswers(RtfWordEngine &word, const QString &output)
{
    word.StartOfDocument();
    word.EditFindClearFormatting();
    word.EditFindStyle(HeadingStyle);
    word.EditFind();
    int n = 0;
    while (word.EditFindFound() != 0) {
        ++n;
        word.EditCopy();
        if (n != 2) {
            word.EndOfLine();
            word.LineDown();
        }
        word.SetClipboardRtf(RtfText::FromPlainText(QStringLiteral("Answer %1 \u2013 na\u00EFve \u65E5\u672C\r").arg(n)));
        word.EditPasteSpecial();
        word.EditFind();
    }
    word.FileSaveAs(output);
}

QStringList texts(const QList<LibreOfficeReader::Paragraph> &paragraphs)
{
    QStringList result;
    for (const auto &p : paragraphs)
        result << p.text;
    return result;
}

QString styleOf(const QList<LibreOfficeReader::Paragraph> &paragraphs, const QString &text)
{
    for (const auto &p : paragraphs) {
        if (p.text == text)
            return p.style;
    }
    return QStringLiteral("(no such paragraph)");
}

// LibreOffice as this test process's converter, shared with the engine.
std::shared_ptr<LibreOfficeConverter> testConverter()
{
    return std::shared_ptr<LibreOfficeConverter>(&LibreOfficeReader::Converter(), [](LibreOfficeConverter *) {});
}

} // namespace

TEST(RtfWordEngineInLibreOffice, ReadsWhatTheEngineWrites)
{
    RD_REQUIRE_LIBREOFFICE();
    TempDir dir;
    const QString loTemplateRtf = dir.file(QStringLiteral("lo-template.rtf"));
    ASSERT_TRUE(FlatOdtTemplate::WriteWithRtf(TemplateFodt, dir.file(QStringLiteral("lo-template.fodt")), loTemplateRtf));

    // 1. Our template, merged, saved under the ".doc" name the merge uses.
    const QString merged = dir.file(QStringLiteral("Survey One.doc"));
    {
        TestEngine word;
        word->FileOpen(TestFiles::Write(dir.file(QStringLiteral("template.rtf")), TemplateRtf));
        mergeAnswers(word.engine, merged);
    }
    // 2. The template LibreOffice wrote, merged the same way.
    const QString mergedLo = dir.file(QStringLiteral("Survey Two.rtf"));
    {
        TestEngine word;
        word->FileOpen(loTemplateRtf);
        mergeAnswers(word.engine, mergedLo);
    }
    // 3. A blank form: title, question, check boxes with captions, a picture.
    const QString form = dir.file(QStringLiteral("Blank Form.doc"));
    {
        TestEngine word;
        word->FileNew();
        word->FormShading();
        word->SetClipboardRtf(RtfText::FromPlainText(QStringLiteral("Tank Survey\r \r"), true, true));
        word->EditPaste();
        word->SetClipboardRtf(RtfText::FromPlainText(QStringLiteral("1. Is there a tank?\r"), true));
        word->EditPaste();
        word->CheckBoxFormField();
        word->SetClipboardRtf(RtfText::FromPlainText(QStringLiteral("Yes \r")));
        word->EditPaste();
        word->CheckBoxFormField();
        word->SetClipboardRtf(RtfText::FromPlainText(QStringLiteral("No \r\r")));
        word->EditPaste();
        word->InsertPicture(TestFiles::Write(dir.file(QStringLiteral("tank.png")), picture(3000, 1500, "PNG")));
        word->SetClipboardRtf(RtfText::FromPlainText(QStringLiteral("\rPhoto of the tank \u2013 5 m\u00B2\r")));
        word->EditPaste();
        word->FileSaveAs(form);
    }

    const QList<QByteArray> xml = LibreOfficeReader::Converter().Convert({merged, mergedLo, form}, QStringLiteral("fodt"));
    ASSERT_EQ(xml.size(), 3);
    const auto ours = LibreOfficeReader::ParseFlatOdt(xml[0]);
    const auto theirs = LibreOfficeReader::ParseFlatOdt(xml[1]);
    const auto blank = LibreOfficeReader::ParseFlatOdt(xml[2]);

    // Headings in order and in their style; answers below them in none of it.
    // LibreOffice knows no style aliases: it names the style as stored.
    const QString storedName = QStringLiteral("Phase 1 ESA,ESA Heading");
    EXPECT_EQ(LibreOfficeReader::TextsInStyle(ours, storedName), (QStringList{Headings[0], Headings[2]}));
    const QString answer1 = QStringLiteral("Answer 1 \u2013 na\u00EFve \u65E5\u672C");
    const QString answer2 = QStringLiteral("Answer 2 \u2013 na\u00EFve \u65E5\u672C");
    const QString answer3 = QStringLiteral("Answer 3 \u2013 na\u00EFve \u65E5\u672C");
    EXPECT_EQ(texts(ours),
              (QStringList{Title, Headings[0], answer1, QStringLiteral("The site lies north of the river."), answer2,
                           QStringLiteral("Records were reviewed."), QStringLiteral("Not a heading"), Headings[2], answer3,
                           QStringLiteral("End.")}));
    EXPECT_EQ(styleOf(ours, answer1), styleOf(ours, Title));
    EXPECT_EQ(styleOf(ours, answer2), styleOf(ours, Title));

    EXPECT_EQ(LibreOfficeReader::TextsInStyle(theirs, HeadingStyle),
              (QStringList{QStringLiteral("Site Description"), QStringLiteral("Caf\u00E9 Area")}));
    EXPECT_EQ(texts(theirs).mid(0, 8),
              (QStringList{Title, QStringLiteral("Site Description"), answer1, QStringLiteral("The site lies north of the river."),
                           answer2, QStringLiteral("Records were reviewed."), QStringLiteral("Caf\u00E9 Area"), answer3}));
    EXPECT_EQ(styleOf(theirs, answer3), styleOf(theirs, Title));

    const QStringList formTexts = texts(blank);
    ASSERT_GE(formTexts.size(), 6) << formTexts.join(u'|').toStdString();
    EXPECT_EQ(formTexts[0], QStringLiteral("Tank Survey"));
    EXPECT_EQ(formTexts[1], QStringLiteral(" "));
    EXPECT_EQ(formTexts[2], QStringLiteral("1. Is there a tank?"));
    EXPECT_TRUE(formTexts[3].endsWith(QStringLiteral("Yes "))) << formTexts[3].toStdString();
    EXPECT_TRUE(formTexts[4].endsWith(QStringLiteral("No "))) << formTexts[4].toStdString();
    EXPECT_TRUE(formTexts.contains(QStringLiteral("Photo of the tank \u2013 5 m\u00B2")));
    // The two check boxes and the picture, as LibreOffice holds them.
    EXPECT_EQ(xml[2].count("vnd.oasis.opendocument.field.FORMCHECKBOX"), 2) << xml[2].constData();
    EXPECT_TRUE(xml[2].contains("<draw:image")) << "the picture";
    EXPECT_TRUE(xml[2].contains("svg:width=\"6.5in\"") || xml[2].contains("svg:width=\"16.51cm\""))
        << "the picture fits the text width";
}

TEST(RtfWordEngineInLibreOffice, OpensATemplateLibreOfficeWrote)
{
    RD_REQUIRE_LIBREOFFICE();
    TempDir dir;
    const QString fodt = dir.file(QStringLiteral("Template.fodt"));
    const QString rtf = dir.file(QStringLiteral("Template.rtf"));
    ASSERT_TRUE(FlatOdtTemplate::WriteWithRtf(TemplateFodt, fodt, rtf));
    const QByteArray docxBytes = LibreOfficeReader::Converter().Convert(fodt, QStringLiteral("docx"));
    const QString docx = TestFiles::Write(dir.file(QStringLiteral("Template.docx")), docxBytes);
    const QStringList expected{QStringLiteral("Site Description\r"), QStringLiteral("Records Review\r"),
                               QStringLiteral("Caf\u00E9 Area\r")};

    TestEngine word;
    word->SetConverter(testConverter());
    word->FileOpen(rtf);
    EXPECT_NE(word->Document().FindStyleByName(HeadingStyle), nullptr);
    EXPECT_EQ(findHeadings(word.engine, HeadingStyle), expected);

    word->FileOpen(docx);
    EXPECT_EQ(findHeadings(word.engine, HeadingStyle), expected);
    // Opened from a .docx: never written back over it.
    word->StartOfDocument();
    word->SetClipboardRtf(RtfText::FromPlainText(QStringLiteral("Draft\r")));
    word->EditPaste();
    EXPECT_FALSE(errorOf([&] { word->FileSave(); }).isEmpty());
    EXPECT_EQ(readFile(docx), docxBytes);
    const QString copy = dir.file(QStringLiteral("Template copy.rtf"));
    word->FileSaveAs(copy);
    TestEngine reopened;
    reopened->FileOpen(copy);
    EXPECT_EQ(findHeadings(reopened.engine, HeadingStyle), expected);
}
