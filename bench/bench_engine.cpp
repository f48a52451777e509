// The merge's work on the document, done by our engine, beside LibreOffice
// doing no more than converting the same template to RTF:
//   engine:      open -> find every heading -> paste one fragment under each -> save
//   LibreOffice: soffice --headless --convert-to rtf (profile already made)
// The template has 200 headings in the section header style.

#include "BenchRuns.h"
#include "HeadingLoop.h"
#include "LibreOfficeBaseline.h"
#include "documents/RtfText.h"
#include "documents/RtfWordEngine.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

namespace {

// Main prints this count, and MergeWithEngine checks that the loop found exactly this many
// headings.
constexpr int HeadingCount = 200;

// Built once by fixture() and kept to the end of the program; the temporary directory holds the
// template and the merged output.
struct Fixture {
    QTemporaryDir dir;
    QString templatePath;
    QString outputPath;
    QByteArray fragment;

    Fixture()
    {
        // The stylesheet names style s1 "Phase 1 ESA", the style RunHeadingLoop searches for, and
        // every heading paragraph below carries \s1, so each one is a find.
        QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}\r\n"
                         "{\\colortbl;\\red0\\green0\\blue128;}\r\n"
                         "{\\stylesheet{\\s0\\f0\\fs24 Normal;}{\\s1\\sb240\\sa60\\keepn\\b\\f1\\fs28\\sbasedon0\\snext0 Phase 1 ESA;}}\r\n"
                         "\\paperw12240\\paperh15840\\margl1440\\margr1440\r\n"
                         "\\pard\\plain\\s0\\qc\\f0\\fs24 Phase I Environmental Site Assessment\\par\r\n";
        // Each section adds three paragraphs: a heading, a body paragraph with bold, italic,
        // escaped and Unicode characters, and a second body paragraph that is never touched.
        for (int i = 1; i <= HeadingCount; ++i) {
            rtf += "\\pard\\plain\\s1\\sb240\\sa60\\keepn\\b\\f1\\fs28 Section " + QByteArray::number(i) + " Heading\\par\r\n";
            rtf += "\\pard\\plain\\s0\\f0\\fs24 Body text of section " + QByteArray::number(i)
                + " with {\\b bold} and {\\i italic} words, \\'e9t\\'e9 and \\u8364? signs.\\par\r\n";
            rtf += "\\pard\\plain\\s0\\f0\\fs24 A second paragraph that the merge leaves alone.\\par\r\n";
        }
        rtf += "}";
        templatePath = dir.filePath(QStringLiteral("template.rtf"));
        outputPath = dir.filePath(QStringLiteral("merged.doc"));
        QFile file(templatePath);
        // A failed write raises nothing here; the heading count check after the merge loop is what
        // reports it.
        if (file.open(QIODevice::WriteOnly))
            file.write(rtf);
        // The fragment is converted once, so the conversion stays out of the timing, and the same
        // bytes are pasted under every heading.
        fragment = RtfText::FromPlainText(QStringLiteral("The answer written under the heading, with a few words "
                                                         "\u2013 na\u00EFve \u20AC \u2013 and a second line.\r"
                                                         "Second line of the answer.\r"));
    }
};

// A function-local static is built on its first call, which comes before the timed loop of
// whichever benchmark runs first.
Fixture &fixture()
{
    static Fixture f;
    return f;
}

// Seconds per run; both stay zero until their benchmark has run, and main prints the comparison
// only when both are set.
double g_engineSeconds = 0;
double g_officeSeconds = 0;

void MergeWithEngine(benchmark::State &state)
{
    Fixture &f = fixture();
    int headings = 0;
    double total = 0;
    // Each iteration times the engine's whole life: construction, open, the heading loop, save and
    // exit. The total divided by the iteration count gives seconds per merge.
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        RtfWordEngine word([](const QUrl &) { return true; });
        word.FileOpen(f.templatePath);
        headings = RunHeadingLoop(word, [&] { return &f.fragment; });
        word.FileSaveAs(f.outputPath);
        word.FileExit(WordEngine::DoNotSaveChanges);
        total += BenchRuns::Seconds(std::chrono::steady_clock::now() - start);
    }
    // headings holds only the last iteration's count; a template whose style name does not match
    // would give 0 here.
    if (headings != HeadingCount)
        state.SkipWithError("not every heading was found");
    state.counters["headings"] = headings;
    g_engineSeconds = total / double(state.iterations());
}

void ConvertWithLibreOffice(benchmark::State &state)
{
    TimeLibreOfficeConversion(state, fixture().templatePath, g_officeSeconds);
}

// The engine runs for at least 2 s in all and LibreOffice exactly 5 times; under RD_BENCH_ONCE
// both run once.
BENCHMARK(MergeWithEngine)->Unit(benchmark::kMillisecond)->Apply(BenchRuns::ForAtLeast<2000>);
BENCHMARK(ConvertWithLibreOffice)->Unit(benchmark::kMillisecond)->Apply(BenchRuns::Times<5>);

} // namespace

int main(int argc, char **argv)
{
    if (!BenchRuns::RunAll(argc, argv))
        return 1;
    // Example: engine 0.010 s and LibreOffice 0.500 s print as 10.00 ms, 500.0 ms and "50x
    // faster".
    if (g_engineSeconds > 0 && g_officeSeconds > 0)
        std::printf("\n%d headings: engine %.2f ms per merge, LibreOffice %.1f ms per conversion: engine %.0fx faster "
                    "(target: at least 20x)\n",
                    HeadingCount, g_engineSeconds * 1000, g_officeSeconds * 1000, g_officeSeconds / g_engineSeconds);
    return 0;
}
