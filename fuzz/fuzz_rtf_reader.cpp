// Tokenizer, reader and writer over arbitrary bytes: nothing may crash, and
// whatever the reader accepts must survive a write and a second read equal.
#include "documents/RtfDocument.h"
#include "documents/RtfReader.h"
#include "documents/RtfText.h"
#include "documents/RtfTokenizer.h"
#include "documents/RtfWriter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
void check(bool condition, const char *what)
{
    if (!condition) {
        fprintf(stderr, "fuzz_rtf_reader: %s\n", what);
        abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    RtfLimits limits;
    limits.maxBinary = 1 << 20;
    limits.maxPicture = 1 << 20;

    {
        RtfTokenizer tok(input, limits);
        for (;;) {
            const RtfToken t = tok.Next();
            if (t.type == RtfToken::End || t.type == RtfToken::Error)
                break;
            check(t.offset >= 0 && t.end <= input.size(), "token outside the input");
        }
    }

    for (bool lenient : {false, true}) {
        RtfReaderOptions options;
        options.lenient = lenient;
        options.limits = limits;
        auto doc = RtfReader::Parse(input, nullptr, options);
        if (!doc)
            continue;
        for (int form = 0; form < 3; ++form) {
            RtfWriterOptions w;
            w.runs = form == 1 ? RtfWriterOptions::GroupedRuns : RtfWriterOptions::PlainRuns;
            w.groupLingeringRuns = form == 2;
            const QByteArray out = RtfWriter::Write(*doc, w);
            for (char c : out)
                check((unsigned char)c < 0x80 || out.contains("\\bin"), "writer output is not 7-bit");
            RtfReaderOptions strict;
            strict.limits = limits;
            const auto again = RtfReader::Parse(out, nullptr, strict);
            check(again.has_value(), "written text does not read back");
            check(*again == *doc, "round trip changed the document");
            check(RtfWriter::Write(*again, w) == out, "writer is not deterministic");
        }
        const int length = doc->Length();
        (void)doc->PlainText();
        (void)doc->TextBetween(length / 3, length);
        const RtfDocument copy = doc->CopyRange(length / 4, length / 2);
        check(RtfReader::Parse(RtfWriter::Write(copy)).has_value(), "copied range does not read back");
        doc->InsertDocument(length / 2, copy);
        check(RtfReader::Parse(RtfWriter::Write(*doc)).has_value(), "document with insertion does not read back");
    }
    (void)RtfText::ShiftLeftIndents(input, 1440);
    return 0;
}
