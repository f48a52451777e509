#include "RtfTestSupport.h"

#include "platform/RtfEmitter.h"
#include "platform/RtfReader.h"
#include "platform/RtfWriter.h"

#include <gtest/gtest.h>

namespace {

RtfDocument parseOrFail(const QByteArray &rtf)
{
    RtfReader reader;
    RtfDocument doc;
    EXPECT_TRUE(reader.Read(rtf, &doc)) << reader.ErrorString().toStdString() << " at " << reader.ErrorOffset();
    return doc;
}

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
        const RtfDocument doc = parseOrFail(rtf);
        const QByteArray once = RtfWriter::Write(doc);
        EXPECT_TRUE(once.contains(group)) << once.toStdString();
        const QByteArray twice = RtfWriter::Write(parseOrFail(once));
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
