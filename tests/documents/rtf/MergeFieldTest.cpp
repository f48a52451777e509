#include "RtfTestSupport.h"

#include "documents/MergeField.h"
#include "documents/RtfEditor.h"
#include "documents/RtfEmitter.h"
#include "documents/RtfReader.h"
#include "documents/RtfText.h"
#include "documents/RtfWriter.h"

#include <gtest/gtest.h>

namespace {

TEST(MergeField, StoredForm)
{
    EXPECT_EQ(MergeField::StoredForm(QStringLiteral("Age")),
              QByteArray("{\\field{\\*\\fldinst{MERGEFIELD Age }}#\\'abAge\\'bb}"));
    EXPECT_EQ(MergeField::StoredForm(QStringLiteral("Number of Tanks")),
              QByteArray("{\\field{\\*\\fldinst{MERGEFIELD \"Number of Tanks\" }}#\\'abNumber of Tanks\\'bb}"));
    EXPECT_EQ(MergeField::StoredForm(QStringLiteral("Explanation/Description")),
              QByteArray("{\\field{\\*\\fldinst{MERGEFIELD Explanation/Description }}#\\'abExplanation/Description\\'bb}"));
}

TEST(MergeField, ReadListAndWriteBack)
{
    const QByteArray source = readFixture(QStringLiteral("report-text.rtf"));
    const auto names = MergeField::List(source);
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(*names, (QStringList{"Age", "Number of Tanks"}));

    const auto doc = RtfReader::Parse(source);
    ASSERT_TRUE(doc);
    const RtfInline &age = doc->paragraphs[0].items[3];
    ASSERT_EQ(age.kind, RtfInline::Field);
    EXPECT_TRUE(age.Object().markerForm);
    EXPECT_EQ(age.Object().marker, QStringLiteral("#"));
    EXPECT_EQ(age.text, MergeField::DisplayText(QStringLiteral("Age")));
    EXPECT_EQ(age.Length(), 5);

    // Writing keeps every field in exactly its stored form, on one line.
    const QByteArray saved = RtfWriter::Write(*doc);
    EXPECT_TRUE(saved.contains(MergeField::StoredForm(QStringLiteral("Age"))));
    EXPECT_TRUE(saved.contains(MergeField::StoredForm(QStringLiteral("Number of Tanks"))));
}

TEST(MergeField, InsertedByTheEditor)
{
    RtfEditor editor;
    editor.InputString(QStringLiteral("Built "));
    editor.InputField(QStringLiteral("Age"), MergeField::DisplayText(QStringLiteral("Age")));
    editor.InputString(QStringLiteral(" years ago."));
    const QByteArray rtf = editor.CopyToClipboard();
    EXPECT_TRUE(rtf.contains("\\plain\\f0\\fs22 Built \\plain\\f0\\fs22 {\\field{\\*\\fldinst{MERGEFIELD Age }}"
                             "#\\'abAge\\'bb}\\plain\\f0\\fs22  years ago.}"))
        << rtf.toStdString();
    EXPECT_EQ(MergeField::List(rtf).value_or(QStringList()), QStringList{"Age"});
}

TEST(MergeField, FillIsEscaped)
{
    const QByteArray source = readFixture(QStringLiteral("report-text.rtf"));
    const QString hostile = QStringLiteral("a{b}c\\d {\\field{\\*\\fldinst{MERGEFIELD Age }}#x} \\par MERGEFIELD");
    const auto filled = MergeField::Fill(source, [&](const QString &name) {
        return name == QLatin1String("Age") ? hostile : QStringLiteral("3");
    });
    ASSERT_TRUE(filled.has_value());
    // The value added no group and no field: the same two fields, the value
    // as their text.
    const auto doc = RtfReader::Parse(*filled);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->MergeFieldNames(), (QStringList{"Age", "Number of Tanks"}));
    EXPECT_EQ(doc->paragraphs.size(), 2u);
    EXPECT_EQ(doc->paragraphs[0].items[3].text, hostile);
    EXPECT_EQ(doc->paragraphs[0].items[5].text, QStringLiteral("3"));
    // Inside a field group braces and backslashes never appear bare, and the
    // word MERGEFIELD of a value is disguised, so string scanners that count
    // braces from "MERGEFIELD" find only the real fields.
    EXPECT_EQ(filled->count("MERGEFIELD"), 2);
    EXPECT_TRUE(filled->contains("#a\\'7bb\\'7dc\\'5cd \\'7b\\'5cfield"));

    // Replacing fields by their values gives text that stays text.
    auto replaced = *doc;
    replaced.ReplaceMergeFields([&](const QString &) { return hostile; });
    const QByteArray written = RtfWriter::Write(replaced);
    const auto again = RtfReader::Parse(written);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->MergeFieldNames().isEmpty());
    EXPECT_TRUE(again->paragraphs[0].Text().contains(hostile));
    EXPECT_EQ(written.count("MERGEFIELD"), 0);
}

// Text the emitter writes can be put into an RTF text as it stands: "{",
// "}" and "\" escaped, so a value can never open a group or a field.
TEST(MergeField, EscapeText)
{
    auto escaped = [](const QString &text) {
        QByteArray out;
        RtfEmitter(&out).Text(text);
        return out;
    };
    EXPECT_EQ(escaped(QStringLiteral("a{b}\\c")), QByteArray("a\\{b\\}\\\\c"));
    EXPECT_EQ(escaped(QString::fromUtf8("caf\u00e9\t\u0436")), QByteArray("caf\\'e9\\tab\\u1078?"));
    EXPECT_EQ(escaped(QStringLiteral("x MERGEFIELD y")), QByteArray("x \\'4dERGEFIELD y"));
    // Put into an RTF text, an escaped value reads back as itself.
    const QString value = QStringLiteral("}{\\rtf1 {\\b x}");
    const QByteArray rtf = "{\\rtf1 " + escaped(value) + "}";
    EXPECT_EQ(RtfText::PlainText(rtf), value);
}

TEST(MergeField, FastMergeTextInTheEditor)
{
    RtfEditor editor;
    ASSERT_TRUE(editor.LoadFromBuffer(readFixture(QStringLiteral("report-text.rtf"))));
    editor.FastMergeText([](const QString &name) { return name + QStringLiteral(" value "); });
    const QString plain = editor.Document().PlainText();
    EXPECT_TRUE(plain.contains(QStringLiteral("located Age value  years and Number of Tanks value  tanks.")))
        << plain.toStdString();
}

} // namespace
