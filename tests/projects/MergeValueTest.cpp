/*
 * Tests MergeValue, the value that replaces a merge field in a report. NeedsBlankAfter looks at
 * the RTF that follows a field's group to decide whether the value must add its own blank.
 * ReportText and ReportRtf turn a value into report text or RTF: they drop a final line end, add
 * the blank when asked, and move picture and file markers into a caller's attachment lists. The
 * attachment lists are only appended to.
 */
#include "projects/MergeValue.h"

#include "documents/RtfDocument.h"
#include "documents/RtfReader.h"

#include <gtest/gtest.h>

// Where a report text goes on after a field decides whether the value needs
// a blank of its own: the words around the value must stay apart, and never
// by two blanks.
TEST(MergeValue, BlankAfterAFieldOnlyWhereNoneFollows)
{
    // The field group is 5 bytes after "Age: ", so the position passed below is the first byte
    // after the group.
    const QByteArray field = "{\\field{\\*\\fldinst{MERGEFIELD Age }}#}";
    const struct Case {
        const char *what;
        QByteArray after; // the report text after the field's group
        bool blank;
    } cases[] = {
        {"the end of the text", "", false},
        {"text right after the field", " years", false},
        {"a letter right after the field", "x", false},
        {"a format word, then text that starts with a blank", "\\plain  years", false},
        {"several format words, the last ending the blank", "\\plain\\f0\\fs22  years", false},
        {"a format word with a number, then a blank", "\\fs20  years", false},
        {"a format word, then text without a blank", "\\plain years", true},
        {"a format word, then a word joined to it", "\\b0 years", true},
        {"a paragraph end, then a blank", "\\par  next", true},
        {"a tab, then a blank", "\\tab  next", true},
        {"a line break", "\\line x", true},
        {"a format word, then a group", "\\plain{\\b  x}", true},
        {"a format word, then the group's end", "\\plain}", true},
        {"an escaped character", "\\'e9t\\'e9", true},
        {"a format word, then an escaped character", "\\plain \\'e9", true},
        {"a format word at the very end", "\\plain", true},
    };
    for (const Case &c : cases) {
        const QByteArray rtf = "Age: " + field + c.after;
        // From these cases, no blank is needed at the end of the text, when text follows at once,
        // or when formatting words are followed by text that starts with a blank. Paragraph ends,
        // tabs, line breaks, groups, group ends, escaped bytes and a formatting word with nothing
        // after it all call for a blank.
        EXPECT_EQ(MergeValue::NeedsBlankAfter(rtf, 5 + field.size()), c.blank) << c.what;
    }
    // A place outside the text needs none.
    EXPECT_FALSE(MergeValue::NeedsBlankAfter("\\plain x", -1));
    EXPECT_FALSE(MergeValue::NeedsBlankAfter("\\plain x", 9));
}

TEST(MergeValue, ReportTextOfAValue)
{
    const struct Case {
        const char *what;
        QString value;
        bool blankAfter;
        bool takeAttachments;
        QString text;
        QStringList paths;
        QList<bool> isPicture;
    } cases[] = {
        {"as it stands", "17", false, true, "17", {}, {}},
        {"a blank when asked", "17", true, true, "17 ", {}, {}},
        {"a line end at the very end dropped", "tank\r\n", false, true, "tank", {}, {}},
        {"the blank goes after the line end, which then stays", "tank\r\n", true, true, "tank\r\n ", {}, {}},
        {"a line end in the middle keeps the last one too", "a\r\nb\r\n", false, true, "a\r\nb\r\n", {}, {}},
        {"a picture and a file cut out in order", "see <<Picture: /p/a.jpg>> and <<File: /d/b.doc>>.", false, true,
         "see  and .", {"/p/a.jpg", "/d/b.doc"}, {true, false}},
        {"a marker without its blank", "<<File:/d/c.doc>>", false, true, "", {":/d/c.doc"}, {false}},
        {"a marker without an end stays", "see <<Picture: /p/a.jpg", false, true, "see <<Picture: /p/a.jpg", {}, {}},
        {"markers stay where nobody takes them", "see <<Picture: /p/a.jpg>>", true, false,
         "see <<Picture: /p/a.jpg>> ", {}, {}},
    };
    for (const Case &c : cases) {
        // The lists start with one entry each, to show that markers are appended after existing
        // entries and that nothing is cleared.
        QStringList paths{"earlier"};
        QList<bool> isPicture{true};
        // Null attachments mean markers stay in the text as they are.
        const MergeValue::Attachments attachments{paths, isPicture};
        EXPECT_EQ(MergeValue::FromText(c.value).ReportText(c.blankAfter, c.takeAttachments ? &attachments : nullptr),
                  c.text)
            << c.what;
        EXPECT_EQ(paths, QStringList{"earlier"} + c.paths) << c.what;
        EXPECT_EQ(isPicture, QList<bool>{true} + c.isPicture) << c.what;
    }
}

// What stands in a report text in place of a field, for the merge and the
// preview alike.
TEST(MergeValue, ReportRtfOfAValue)
{
    // An RTF value comes back as it stands; the blank request does not change it.
    EXPECT_EQ(MergeValue::FromRtf("{\\b x}").ReportRtf(true, nullptr), QByteArray("{\\b x}"));
    // Empty text gives empty RTF even when a blank is asked for, so an empty field adds no blank.
    EXPECT_TRUE(MergeValue::FromText(QString()).ReportRtf(true, nullptr).isEmpty());
    // The blank goes into the text before escaping, so "17" with a blank equals the escaped form
    // of "17 ".
    EXPECT_EQ(MergeValue::FromText(QStringLiteral("17")).ReportRtf(true, nullptr),
              MergeValue::FromText(QStringLiteral("17 ")).ToRtf());
    QStringList paths;
    QList<bool> isPicture;
    const MergeValue::Attachments attachments{paths, isPicture};
    EXPECT_EQ(MergeValue::FromText(QStringLiteral("see <<File: /d/b.doc>>")).ReportRtf(false, &attachments),
              MergeValue::FromText(QStringLiteral("see ")).ToRtf());
    // The file path went into the list and was cut from the text, leaving "see ".
    EXPECT_EQ(paths, QStringList{QStringLiteral("/d/b.doc")});

    // A character outside the code page keeps its one fallback character
    // where the text around has the reader skip two.
    const QByteArray value = MergeValue::FromText(QStringLiteral("\u03A91")).ReportRtf(false, nullptr);
    EXPECT_TRUE(value.startsWith("{\\uc1 ")) << value.toStdString();
    const std::optional<RtfDocument> doc = RtfReader::Parse("{\\rtf1\\uc2 a" + value + "b}");
    ASSERT_TRUE(doc);
    // The "1" after the wide character survives, which shows that only its one fallback byte was
    // skipped.
    EXPECT_TRUE(doc->TextBetween(0, doc->Length()).startsWith(QStringLiteral("a\u03A91b")));
}
