// Reading and writing a large text-heavy RTF document (about 10 MB).
#include "documents/RtfDocument.h"
#include "documents/RtfReader.h"
#include "documents/RtfWriter.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray makeDocument(qsizetype target)
{
    QByteArray rtf("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
                   "{\\f1\\froman Times New Roman;}}{\\colortbl;\\red0\\green0\\blue0;}\r\n");
    rtf.reserve(target + 4096);
    const QByteArray words[] = {"The ", "site ", "inspection ", "found ", "no ", "evidence ", "of ",
                                "underground ", "storage ", "tanks ", "caf\\'e9 ", "na\\'efve ",
                                "recognized ", "environmental ", "conditions ", "adjoining ", "property, "};
    int n = 0;
    while (rtf.size() < target) {
        rtf += "\\pard\\li720\\plain\\f0\\fs22 ";
        for (int i = 0; i < 80; ++i) {
            rtf += words[(n + i * 7) % 17];
            if (i % 25 == 24)
                rtf += "\\plain\\f0\\fs22\\b bold words \\plain\\f0\\fs22 ";
        }
        if (n % 10 == 0)
            rtf += "{\\field{\\*\\fldinst{MERGEFIELD Age }}#\\'abAge\\'bb}";
        rtf += "\\par\r\n";
        ++n;
    }
    rtf += "}";
    return rtf;
}

const QByteArray &document()
{
    static const QByteArray doc = makeDocument(10 * 1024 * 1024);
    return doc;
}

void BM_ParseRtf(benchmark::State &state)
{
    const QByteArray &rtf = document();
    for (auto _ : state) {
        RtfReader reader;
        RtfDocument doc;
        if (!reader.Read(rtf, &doc))
            state.SkipWithError("the generated document did not read");
        benchmark::DoNotOptimize(doc.paragraphs.size());
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
}
BENCHMARK(BM_ParseRtf)->Unit(benchmark::kMillisecond);

void BM_WriteRtf(benchmark::State &state)
{
    RtfDocument doc;
    RtfReader().Read(document(), &doc);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray out = RtfWriter::Write(doc);
        bytes = out.size();
        benchmark::DoNotOptimize(out.constData());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_WriteRtf)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
