/*
 * Tests how RtfWriter turns formatting switches into control words through an RtfEmitter writing
 * into a byte array. Each case writes only one format and compares the output exactly, so a stray
 * blank or word fails the case.
 */
#include "documents/RtfEmitter.h"
#include "documents/RtfWriter.h"

#include <gtest/gtest.h>

// A switch set on is written as its bare word, set off as the word with 0
// (underline as \ulnone), and one not set not at all.
TEST(RtfWriter, SwitchesAreWrittenOnOffOrNotAtAll)
{
    struct CharCase {
        const char *name;
        void (*set)(RtfCharFormat &);
        const char *rtf;
    };
    const CharCase chars[] = {
        {"none set", [](RtfCharFormat &) {}, ""},
        {"bold on", [](RtfCharFormat &f) { f.SetBold(true); }, "\\b"},
        {"bold off", [](RtfCharFormat &f) { f.SetBold(false); }, "\\b0"},
        {"italic on", [](RtfCharFormat &f) { f.SetItalic(true); }, "\\i"},
        {"italic off", [](RtfCharFormat &f) { f.SetItalic(false); }, "\\i0"},
        {"underline on", [](RtfCharFormat &f) { f.SetUnderline(true); }, "\\ul"},
        {"underline off", [](RtfCharFormat &f) { f.SetUnderline(false); }, "\\ulnone"},
        {"all three, mixed", [](RtfCharFormat &f) { f.SetBold(false); f.SetItalic(true); f.SetUnderline(false); },
         "\\b0\\i\\ulnone"},
    };
    // A fresh format for each case, so the "none set" case shows that switches never touched write
    // nothing, not even their off words.
    for (const CharCase &c : chars) {
        SCOPED_TRACE(c.name);
        RtfCharFormat format;
        c.set(format);
        QByteArray out;
        RtfEmitter emitter(&out);
        RtfWriter::WriteCharFormat(emitter, format);
        EXPECT_EQ(out.toStdString(), c.rtf);
    }
    for (const auto &[inTable, rtf] : {std::pair{true, "\\intbl"}, std::pair{false, "\\intbl0"}}) {
        RtfParaFormat format;
        format.inTable = inTable;
        // The bit in set is raised next to the value, so that false still comes out as \intbl0.
        format.set |= RtfParaFormat::InTableBit;
        QByteArray out;
        RtfEmitter emitter(&out);
        RtfWriter::WriteParaFormat(emitter, format);
        EXPECT_EQ(out.toStdString(), rtf);
    }
}
