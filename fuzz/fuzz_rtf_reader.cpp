// Tokenizer, reader and writer over arbitrary bytes: nothing may crash, and
// whatever the reader accepts must survive a write and a second read equal.
// Each property is checked once per input (parse, write, parse again,
// compare); the input's own bits choose the writer's form, so the mutations
// reach all of them without every input paying for each.
#include "RtfFuzzTarget.h"
#include "documents/RtfDocument.h"
#include "documents/RtfReader.h"
#include "documents/RtfText.h"
#include "documents/RtfTokenizer.h"
#include "documents/RtfWriter.h"

#include <cstdint>

namespace {
// Inputs past this size teach nothing the shorter ones do not, and would
// only slow every round.
constexpr size_t kMaxInput = 64 * 1024;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    addRtfFuzzerFlags(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    RtfLimits limits;
    limits.maxBinary = 1 << 20;
    limits.maxPicture = 1 << 20;

    {
        RtfTokenizer tok(input, limits);
        RtfToken t;
        for (;;) {
            tok.Next(t);
            if (t.type == RtfToken::End || t.type == RtfToken::Error)
                break;
            fuzzCheck(t.offset >= 0 && t.end <= input.size(), "token outside the input");
        }
    }

    // Strict reading first; what it refuses, lenient reading gets.
    RtfReaderOptions options;
    options.limits = limits;
    auto doc = RtfReader::Parse(input, nullptr, options);
    if (!doc) {
        options.lenient = true;
        doc = RtfReader::Parse(input, nullptr, options);
    }
    if (doc) {
        const unsigned form = unsigned(size + (size ? data[size - 1] : 0)) % 3;
        RtfWriterOptions w;
        w.runs = form == 1 ? RtfWriterOptions::GroupedRuns : RtfWriterOptions::PlainRuns;
        w.groupLingeringRuns = form == 2;
        const QByteArray out = RtfWriter::Write(*doc, w);
        if (!out.contains("\\bin")) {
            for (char c : out)
                fuzzCheck(static_cast<unsigned char>(c) < 0x80, "writer output is not 7-bit");
        }
        RtfReaderOptions strict;
        strict.limits = limits;
        const auto again = RtfReader::Parse(out, nullptr, strict);
        fuzzCheck(again.has_value(), "written text does not read back");
        fuzzCheck(*again == *doc, "round trip changed the document");
        fuzzCheck(RtfWriter::Write(*again, w) == out, "writer is not deterministic");

        const int length = doc->Length();
        (void)doc->PlainText();
        (void)doc->TextBetween(length / 3, length);
        // A copied range reads back, or the document with it inserted does:
        // the input's first byte chooses which, as the last one chose the
        // writer's form, so each input reads one more document, not two.
        const RtfDocument copy = doc->CopyRange(length / 4, length / 2);
        if (size && (data[0] & 1)) {
            fuzzCheck(RtfReader::Parse(RtfWriter::Write(copy)).has_value(), "copied range does not read back");
        } else {
            doc->InsertDocument(length / 2, copy);
            fuzzCheck(RtfReader::Parse(RtfWriter::Write(*doc)).has_value(),
                  "document with insertion does not read back");
        }
    }
    (void)RtfText::ShiftLeftIndents(input, 1440);
    return 0;
}
