// The merge loop on long templates: find each heading, read and copy it,
// go below it and paste an answer, as the report output drives the engine.
// The cost of one heading must not grow with the document: the time per
// heading at 500, 2,000 and 8,000 headings stays within 2x, and 2,000
// headings take under 100 ms (Release build).

#include "BenchRuns.h"
#include "HeadingLoop.h"
#include "documents/RtfText.h"
#include "documents/RtfWordEngine.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>

namespace {

// Smallest first; under RD_BENCH_ONCE only 500 is registered, so main skips the summary.
const int Sizes[] = {500, 2000, 8000};

QTemporaryDir &tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

// The template for a size is written once and found by its path afterwards; each section has a
// heading and one body paragraph.
QString templateOf(int headings)
{
    const QString path = tempDir().filePath(QStringLiteral("template-%1.rtf").arg(headings));
    if (QFile::exists(path))
        return path;
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}\r\n"
                     "{\\stylesheet{\\s0\\f0\\fs24 Normal;}{\\s1\\sb240\\sa60\\keepn\\b\\f1\\fs28\\sbasedon0\\snext0 Phase 1 ESA;}}\r\n"
                     "\\pard\\plain\\s0\\qc\\f0\\fs24 Phase I Environmental Site Assessment\\par\r\n";
    for (int i = 1; i <= headings; ++i) {
        rtf += "\\pard\\plain\\s1\\sb240\\sa60\\keepn\\b\\f1\\fs28 Section " + QByteArray::number(i) + " Heading\\par\r\n";
        rtf += "\\pard\\plain\\s0\\f0\\fs24 Body text of section " + QByteArray::number(i)
            + " with {\\b bold} and {\\i italic} words, \\'e9t\\'e9 and \\u8364? signs.\\par\r\n";
    }
    rtf += "}";
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(rtf);
    return path;
}

const QByteArray &answer()
{
    // Converted once on first use, so the same bytes are pasted under every heading at every size.
    static const QByteArray rtf = RtfText::FromPlainText(QStringLiteral("The answer written under the heading.\r"
                                                                        "Second line of the answer.\r"));
    return rtf;
}

// Keyed by heading count; std::map keeps the printout in ascending size.
std::map<int, double> g_secondsPerHeading;

// Open and save are outside the timing: they are linear and measured elsewhere.
void MergeLoop(benchmark::State &state)
{
    const int size = int(state.range(0));
    const QString path = templateOf(size);
    double total = 0;
    int headings = 0;
    for (auto _ : state) {
        // Pausing keeps construction and FileOpen out of the library's figures, and the
        // steady_clock span covers only RunHeadingLoop, so the us_per_heading counter measures the
        // loop alone.
        state.PauseTiming();
        RtfWordEngine word([](const QUrl &) { return true; });
        word.FileOpen(path);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        headings = RunHeadingLoop(word, [] { return &answer(); });
        total += BenchRuns::Seconds(std::chrono::steady_clock::now() - start);
        state.PauseTiming();
        word.FileExit(WordEngine::DoNotSaveChanges);
        state.ResumeTiming();
    }
    if (headings != size)
        state.SkipWithError("not every heading was found");
    // Example: 2,000 headings and 0.12 s over 2 iterations give 0.06 s per run and 30 us per
    // heading.
    const double perHeading = total / double(state.iterations()) / double(size);
    state.counters["us_per_heading"] = perHeading * 1e6;
    g_secondsPerHeading[size] = perHeading;
}

// One run per size through Arg, so state.range(0) in MergeLoop is the heading count.
void sizes(benchmark::internal::Benchmark *b)
{
    for (int headings : BenchRuns::Sizes<int>(Sizes))
        b->Arg(headings);
}

BENCHMARK(MergeLoop)->Apply(sizes)->Unit(benchmark::kMillisecond)->Apply(BenchRuns::ForAtLeast<1000>);

} // namespace

int main(int argc, char **argv)
{
    if (!BenchRuns::RunAll(argc, argv))
        return 1;
    // The summary needs all three sizes, which a benchmark filter or RD_BENCH_ONCE prevents.
    if (g_secondsPerHeading.size() == std::size(Sizes)) {
        // low starts far above any measured value, so the first size replaces it.
        double low = 1e9, high = 0;
        for (const auto &[size, seconds] : g_secondsPerHeading) {
            std::printf("%5d headings: %.1f us per heading, %.1f ms in all\n", size, seconds * 1e6, seconds * size * 1e3);
            low = std::min(low, seconds);
            high = std::max(high, seconds);
        }
        // Example: 30 us per heading times 2,000 headings is 60 ms, under the 100 ms target.
        const double ms2000 = g_secondsPerHeading[2000] * 2000 * 1e3;
        // Example: 25 us at the cheapest size and 40 us at the dearest print as 1.60x.
        std::printf("time per heading varies %.2fx (target: within 2x); 2,000 headings %.1f ms (target: under 100 ms)\n",
                    high / low, ms2000);
    }
    return 0;
}
