#include "RtfTestSupport.h"

#include "documents/RtfEmitter.h"
#include "documents/RtfReader.h"
#include "documents/RtfWriter.h"

#include <gtest/gtest.h>

namespace {

// A kept group keeps the blank after a control word wherever the next
// character would otherwise continue the word.
TEST(RtfToolkitFixes, KeptGroupsKeepTheBlankAfterAWord)
{
    struct Case {
        const char *group;
    } cases[] = {
        {"{\\*\\falt Times New Roman}"},
        {"{\\*\\falt 1942 Report}"},
        {"{\\*\\falt -dash}"},
        {"{\\*\\falt  two blanks}"},
        {"{\\*\\falt\\'e9t\\'e9}"},
        {"{\\*\\panose 02020603050405020304}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.group);
        const QByteArray group(c.group);
        const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Liberation Serif" + group
            + ";}}{\\stylesheet{\\s1 Heading" + group + ";}}\\pard\\plain Hello{\\*\\mykept " + group.mid(5) + "\\par}";
        const RtfDocument doc = readOrFail(rtf);
        const QByteArray once = RtfWriter::Write(doc);
        EXPECT_TRUE(once.contains(group)) << once.toStdString();
        const QByteArray twice = RtfWriter::Write(readOrFail(once));
        EXPECT_EQ(once, twice);
    }
}

// Text written after a canonical fragment that ends in a control word is
// set off by a blank, also when the word follows an escaped backslash.
TEST(RtfToolkitFixes, TextAfterAFragmentEndingInAWordIsDelimited)
{
    struct Case {
        const char *fragment;
        const char *expected;
    } cases[] = {
        {"\\b", "\\b old"},
        {"\\\\b", "\\\\bold"},         // escaped backslash, then the text "b"
        {"\\\\\\b", "\\\\\\b old"},   // escaped backslash, then the word \b
        {"\\'e9a", "\\'e9aold"},
        {"\\li-5", "\\li-5 old"},
        {"{\\*\\falt Arial}", "{\\*\\falt Arial}old"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fragment);
        QByteArray out;
        RtfEmitter e(&out);
        e.Raw(QByteArray(c.fragment));
        e.Text(u"old");
        EXPECT_EQ(out, QByteArray(c.expected));
    }
}

} // namespace

namespace {

// Check boxes whose form data sits in a group of its own, as word
// processors and our writer put them, read back as check boxes.
TEST(RtfToolkitFixes, CheckBoxWithGroupedFormData)
{
    struct Case {
        const char *field;
        int result;
        bool defaultChecked;
        int halfPoints;
        const char *name;
    } cases[] = {
        {"{\\field{\\*\\fldinst{ FORMCHECKBOX {\\*\\formfield{\\fftype1\\ffres25\\fftypetxt0\\ffhps20{\\*\\ffname Check1}\\ffdefres0}}}}{\\fldrslt }}",
         25, false, 20, "Check1"},
        {"{\\field{\\*\\fldinst{ FORMCHECKBOX {\\*\\formfield{\\fftype1\\ffres1\\ffhps24\\ffdefres1{\\*\\ffname Done}}}}}{\\fldrslt }}",
         1, true, 24, "Done"},
        {"{\\field{\\*\\fldinst{ FORMCHECKBOX {\\*\\formfield\\fftype1\\ffres0\\ffhps20\\ffdefres0{\\*\\ffname Flat}}}}{\\fldrslt }}",
         0, false, 20, "Flat"},
        {"{\\field\\flddirty{\\*\\fldinst {\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid2240196  FORMCHECKBOX }{\\rtlch\\fcs1 \\af0 "
         "\\ltrch\\fcs0 \\insrsid2240196 {\\*\\datafield 650000001400000006436865636b3100000000000000000000000000}"
         "{\\*\\formfield{\\fftype1\\ffres25\\fftypetxt0\\ffhps20{\\*\\ffname Check1}\\ffdefres1}}}}{\\fldrslt {\\rtlch\\fcs1 "
         "\\af0 \\ltrch\\fcs0 \\insrsid2240196 }}}",
         25, true, 20, "Check1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        const QByteArray rtf = "{\\rtf1\\ansi\\pard\\plain Yes " + QByteArray(c.field) + " done\\par}";
        const RtfDocument doc = readOrFail(rtf);
        ASSERT_EQ(doc.paragraphs.size(), 1u) << dumpDocument(doc);
        const RtfInline *box = nullptr;
        for (const RtfInline &i : doc.paragraphs[0].items) {
            if (i.kind == RtfInline::CheckBox)
                box = &i;
        }
        ASSERT_NE(box, nullptr) << dumpDocument(doc);
        EXPECT_EQ(box->Object().box.result, c.result);
        EXPECT_EQ(box->Object().box.defaultChecked, c.defaultChecked);
        EXPECT_EQ(box->Object().box.halfPoints, c.halfPoints);
        EXPECT_EQ(box->Object().box.name, QString::fromLatin1(c.name));

        // Written back in the grouped form, and read back the same.
        const QByteArray once = RtfWriter::Write(doc);
        EXPECT_TRUE(once.contains("{\\*\\formfield{\\fftype1")) << once.toStdString();
        const RtfDocument again = readOrFail(once);
        EXPECT_EQ(again.paragraphs, doc.paragraphs) << dumpDocument(again);
        EXPECT_EQ(RtfWriter::Write(again), once);
    }
}

} // namespace
