// Reading and writing large RTF documents (about 10 MB each): generated
// text-heavy and table-heavy RTF, and RTF written by LibreOffice (documents
// of the outside corpus converted in the set-up, their bodies repeated).
// Each parse is shown beside a loop that classifies every byte of the same
// buffer, the machine's limit for a reader that looks at each byte once.
#include "documents/LibreOfficeConverter.h"
#include "documents/RtfDocument.h"
#include "documents/RtfReader.h"
#include "documents/RtfWriter.h"

#include <QDir>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr qsizetype kTarget = 10 * 1024 * 1024;

QByteArray makeTextDocument(qsizetype target)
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

// Rows of four cells with borders, as a site-inspection checklist is laid out.
QByteArray makeTableDocument(qsizetype target)
{
    QByteArray rtf("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"
                   "{\\colortbl;\\red0\\green0\\blue0;}\r\n");
    rtf.reserve(target + 4096);
    const char *cells[] = {"Underground storage tanks", "No", "Not observed during the site visit", "caf\\'e9"};
    int n = 0;
    while (rtf.size() < target) {
        rtf += "\\trowd\\trgaph108\\trleft-108\\trqc";
        for (int c = 0; c < 4; ++c) {
            rtf += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10"
                   "\\clvertalc\\cellx";
            rtf += QByteArray::number(2160 * (c + 1));
        }
        rtf += "\r\n";
        for (int c = 0; c < 4; ++c) {
            rtf += "\\pard\\intbl\\ql\\sb60\\sa60\\plain\\f0\\fs20\\lang1033 ";
            rtf += cells[(n + c) % 4];
            rtf += " ";
            rtf += QByteArray::number(n);
            rtf += "\\cell ";
        }
        rtf += "\\row\r\n";
        ++n;
    }
    rtf += "\\pard\\par}";
    return rtf;
}

// The offset of the first \pard at the document's own level after \sectd:
// where LibreOffice's body starts.
qsizetype bodyStart(const QByteArray &rtf)
{
    const qsizetype sect = rtf.indexOf("\\sectd");
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '\\') {
            if (i >= sect && depth == 1 && rtf.mid(i, 5) == "\\pard")
                return i;
            ++i;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            --depth;
        }
    }
    return -1;
}

QByteArray makeLibreOfficeDocument(qsizetype target, QString *why)
{
    if (!LibreOfficeConverter::IsAvailable()) {
        *why = QStringLiteral("LibreOffice (soffice) is not installed");
        return {};
    }
    const QDir corpus(QStringLiteral(RD_SOURCE_DIR "/tests/corpus/python-docx"));
    const QStringList names = {QStringLiteral("blk-paras-and-tables.docx"), QStringLiteral("par-known-paragraphs.docx"),
                               QStringLiteral("txt-font-props.docx"), QStringLiteral("tbl-cell-props.docx")};
    QStringList paths;
    for (const QString &n : names)
        paths << corpus.filePath(n);
    QList<QByteArray> converted;
    try {
        LibreOfficeConverter converter;
        converted = converter.Convert(paths, QStringLiteral("rtf"));
    } catch (...) {
        *why = QStringLiteral("LibreOffice could not convert the corpus documents");
        return {};
    }
    // The first document's header, then the bodies of all of them in turn.
    const QByteArray &first = converted.front();
    const qsizetype start = bodyStart(first);
    QByteArray rtf = first.left(start);
    QList<QByteArray> bodies;
    for (const QByteArray &c : converted) {
        const qsizetype s = bodyStart(c);
        const qsizetype e = c.lastIndexOf('}');
        if (s < 0 || e < s) {
            *why = QStringLiteral("a converted document has no body");
            return {};
        }
        bodies << c.mid(s, e - s);
    }
    rtf.reserve(target + 64 * 1024);
    for (int i = 0; rtf.size() < target; ++i)
        rtf += bodies[i % bodies.size()];
    rtf += "}";
    return rtf;
}

struct Documents {
    QByteArray text = makeTextDocument(kTarget);
    QByteArray table = makeTableDocument(kTarget);
    QByteArray libreOffice;
    QString libreOfficeMissing;
    Documents() { libreOffice = makeLibreOfficeDocument(kTarget, &libreOfficeMissing); }
};

const Documents &documents()
{
    static const Documents d;
    return d;
}

const QByteArray &document(int kind)
{
    const Documents &d = documents();
    return kind == 0 ? d.text : kind == 1 ? d.table : d.libreOffice;
}

const char *kindName(int kind) { return kind == 0 ? "text" : kind == 1 ? "table" : "LibreOffice"; }

size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

bool usable(benchmark::State &state, const QByteArray &rtf)
{
    if (!rtf.isEmpty())
        return true;
    state.SkipWithError(qPrintable(documents().libreOfficeMissing));
    return false;
}

void BM_ParseRtf(benchmark::State &state)
{
    const QByteArray &rtf = document(int(state.range(0)));
    state.SetLabel(kindName(int(state.range(0))));
    if (!usable(state, rtf))
        return;
    for (auto _ : state) {
        RtfReader reader;
        RtfDocument doc;
        if (!reader.Read(rtf, &doc))
            state.SkipWithError("the document did not read");
        benchmark::DoNotOptimize(doc.paragraphs.size());
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
    // The model's own heap, against the file's size.
    const size_t before = heapInUse();
    {
        RtfDocument doc;
        RtfReader().Read(rtf, &doc);
        state.counters["model/file"] = double(heapInUse() - before) / double(rtf.size());
    }
}
BENCHMARK(BM_ParseRtf)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Every byte classified (does it end a text run?) and the stops counted,
// in a loop the compiler can run on whole vectors: the baseline, the least
// a reader that looks at each byte can do.
void BM_ClassifyBytes(benchmark::State &state)
{
    const QByteArray &rtf = document(int(state.range(0)));
    state.SetLabel(kindName(int(state.range(0))));
    if (!usable(state, rtf))
        return;
    const auto *p = reinterpret_cast<const unsigned char *>(rtf.constData());
    const qsizetype n = rtf.size();
    for (auto _ : state) {
        size_t stops = 0;
        for (qsizetype block = 0; block < n; block += 255) {
            const qsizetype end = std::min(n, block + 255);
            unsigned char count = 0;
            for (qsizetype i = block; i < end; ++i) {
                const unsigned char x = p[i];
                count += (x == '\\') | (x == '{') | (x == '}') | (x == '\r') | (x == '\n');
            }
            stops += count;
        }
        benchmark::DoNotOptimize(stops);
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
}
BENCHMARK(BM_ClassifyBytes)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_WriteRtf(benchmark::State &state)
{
    RtfDocument doc;
    RtfReader().Read(document(0), &doc);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray out = RtfWriter::Write(doc);
        bytes = out.size();
        benchmark::DoNotOptimize(out.constData());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_WriteRtf)->Unit(benchmark::kMillisecond);

// Reading the runs' text back, as the word engine's GetText and the
// merge's look at a document: the whole text-heavy document as plain text.
void BM_PlainText(benchmark::State &state)
{
    RtfDocument doc;
    RtfReader().Read(document(0), &doc);
    qsizetype characters = 0;
    for (auto _ : state) {
        const QString text = doc.TextBetween(0, doc.Length());
        characters = text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetItemsProcessed(state.iterations() * characters);
}
BENCHMARK(BM_PlainText)->Unit(benchmark::kMillisecond);

// A document of many fonts (70,000, about 2 MB), each run in another one:
// read, written, and pasted into a document with fonts of its own.
QByteArray makeManyFontsDocument(int fonts)
{
    QByteArray rtf("{\\rtf1\\ansi\\deff0{\\fonttbl");
    for (int i = 0; i < fonts; ++i)
        rtf += "{\\f" + QByteArray::number(i) + "\\fcharset0 Font " + QByteArray::number(i) + ";}";
    rtf += "}\\pard ";
    for (int i = fonts - 1; i >= 0; --i)
        rtf += "{\\f" + QByteArray::number(i) + " x}";
    return rtf + "\\par}";
}

const QByteArray &manyFontsRtf()
{
    static const QByteArray rtf = makeManyFontsDocument(70000);
    return rtf;
}

const RtfDocument &manyFontsDocument()
{
    static const RtfDocument doc = [] {
        RtfDocument d;
        RtfReader().Read(manyFontsRtf(), &d);
        return d;
    }();
    return doc;
}

void BM_ManyFonts(benchmark::State &state)
{
    const QByteArray &rtf = manyFontsRtf();
    const RtfDocument &doc = manyFontsDocument();
    for (auto _ : state) {
        if (state.range(0) == 0) {
            RtfDocument read;
            RtfReader().Read(rtf, &read);
            benchmark::DoNotOptimize(read.paragraphs.size());
        } else if (state.range(0) == 1) {
            const QByteArray out = RtfWriter::Write(doc);
            benchmark::DoNotOptimize(out.constData());
        } else {
            RtfDocument target;
            target.fonts.push_back(RtfFont{0, "froman", 0, 2, QStringLiteral("Times New Roman"), {}});
            target.InsertDocument(0, doc);
            benchmark::DoNotOptimize(target.fonts.size());
        }
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
    state.SetLabel(state.range(0) == 0 ? "read" : state.range(0) == 1 ? "write" : "paste");
}
BENCHMARK(BM_ManyFonts)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
