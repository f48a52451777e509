/*
 * Tests a converter that runs LibreOffice on copies of documents and returns the converted bytes,
 * and a reader helper that parses flat OpenDocument XML into styled paragraphs. The tests that
 * need the real program build a flat ODT report template, convert it to RTF and DOCX, and read the
 * results back. Every other converter test points SetProgram at a small shell script instead, to
 * check error messages, the timeout, cancellation from the event loop, the argument list and the
 * order of results. conversionError turns a thrown WordEngineError into its message so each
 * failure can be matched by substring.
 */
#include "documents/DocumentKind.h"
#include "documents/DocumentSource.h"
#include "documents/LibreOfficeConverter.h"
#include "documents/WordEngineError.h"

#include "common/FlatOdtTemplate.h"
#include "common/ForkedChild.h"
#include "common/LibreOfficeReader.h"
#include "common/TempDir.h"
#include "common/TestFiles.h"

#include "platform/ProcessWait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// Runs one conversion and returns the WordEngineError message, or an empty QString when Convert
// returns normally; the converted bytes are thrown away. Exceptions of any other type reach the
// test unchanged.
QString conversionError(LibreOfficeConverter &converter, const QStringList &paths, const QString &filter = QStringLiteral("rtf"))
{
    try {
        converter.Convert(paths, filter);
    } catch (const WordEngineError &error) {
        return error.message();
    }
    return QString();
}

// A report template in flat OpenDocument: two headings in the section
// header style, body text around them.
const QByteArray TemplateFodt =
    FlatOdtTemplate::Build({{FlatOdtTemplate::Standard, "Phase I Environmental Site Assessment"},
                            {FlatOdtTemplate::Heading, "Site Description"},
                            {FlatOdtTemplate::Standard, R"(The site lies<text:s text:c="2"/>north of<text:tab/>the river.)"},
                            {FlatOdtTemplate::SpacedHeading, "Records Review"},
                            {FlatOdtTemplate::Standard, "End."}},
                           true);

} // namespace

TEST(LibreOfficeReader, ParsesParagraphsAndResolvesStyleNames)
{
    // ParseFlatOdt gives one Paragraph per template entry in document order, so the five entries
    // give five paragraphs and index 1 is the first heading.
    const QList<LibreOfficeReader::Paragraph> paragraphs = LibreOfficeReader::ParseFlatOdt(TemplateFodt);
    ASSERT_EQ(paragraphs.size(), 5);
    EXPECT_EQ(paragraphs[1].style, QStringLiteral("Phase 1 ESA"));
    // Flat ODT spacing elements are expanded: text:s with text:c="2" becomes two blanks and
    // text:tab becomes a tab, giving "lies  north of\tthe".
    EXPECT_EQ(paragraphs[2].text, QStringLiteral("The site lies  north of\tthe river."));
    EXPECT_EQ(paragraphs[3].style, QStringLiteral("Phase 1 ESA")) << "an automatic style stands for its parent";
    // TextsInStyle collects, in document order, the texts of paragraphs whose resolved style
    // matches. The second heading therefore counts even though it carries an automatic style.
    EXPECT_EQ(LibreOfficeReader::TextsInStyle(paragraphs, QStringLiteral("Phase 1 ESA")),
              (QStringList{QStringLiteral("Site Description"), QStringLiteral("Records Review")}));
    // Malformed XML throws WordEngineError instead of returning a partial list.
    EXPECT_THROW(LibreOfficeReader::ParseFlatOdt("<office:document><unclosed>"), WordEngineError);
}

// One test for the real LibreOffice, to keep its slow runs few.
TEST(LibreOfficeConverter, ConvertsTemplateToRtfAndDocxKeepingTheHeadingStyle)
{
    RD_REQUIRE_LIBREOFFICE();
    TempDir dir;
    const QString fodt = TestFiles::Write(dir.file(QStringLiteral("Phase I Template.fodt")), TemplateFodt);
    // The converter is taken by reference from LibreOfficeReader rather than built here with its
    // own profile folder.
    LibreOfficeConverter &converter = LibreOfficeReader::Converter();

    const QByteArray rtf = converter.ToRtf(fodt);
    EXPECT_EQ(DocumentKind::DetectData(rtf), DocumentKind::Rtf);
    // The style name has to appear inside the stylesheet group. Both heading texts have to come
    // after it and in template order, which shows the headings were written as body text in that
    // style.
    const qsizetype stylesheet = rtf.indexOf("{\\stylesheet");
    ASSERT_GE(stylesheet, 0);
    EXPECT_GT(rtf.indexOf("Phase 1 ESA;", stylesheet), stylesheet) << "the style is named in the stylesheet";
    const qsizetype first = rtf.indexOf("Site Description");
    const qsizetype second = rtf.indexOf("Records Review");
    EXPECT_GT(first, stylesheet);
    EXPECT_GT(second, first);

    // The single-path overload of Convert returns one QByteArray, and the filter is named freely,
    // here "docx".
    const QByteArray docx = converter.Convert(fodt, QStringLiteral("docx"));
    EXPECT_EQ(DocumentKind::DetectData(docx), DocumentKind::Docx);
    const QString docxPath = TestFiles::Write(dir.file(QStringLiteral("Template.docx")), docx);
    const QString rtfPath = TestFiles::Write(dir.file(QStringLiteral("Template.rtf")), rtf);

    // Both results read back in one run, as an outside reader sees them.
    const QList<QList<LibreOfficeReader::Paragraph>> read = LibreOfficeReader::Paragraphs({docxPath, rtfPath});
    // Paragraphs returns one list per input path, in the order the paths were given.
    ASSERT_EQ(read.size(), 2);
    for (const auto &paragraphs : read) {
        EXPECT_EQ(LibreOfficeReader::TextsInStyle(paragraphs, QStringLiteral("Phase 1 ESA")),
                  (QStringList{QStringLiteral("Site Description"), QStringLiteral("Records Review")}));
    }

    // Opening a .docx as a document goes through the same conversion.
    const DocumentSource source = DocumentSource::Read(docxPath, &converter);
    EXPECT_EQ(source.kind, DocumentKind::Docx);
    EXPECT_TRUE(source.rtf.contains("Phase 1 ESA"));

    // QDir::Hidden is included so that hidden lock or backup files left in the folder would also
    // make the list differ.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("Phase I Template.fodt"), QStringLiteral("Template.docx"), QStringLiteral("Template.rtf")}))
        << "nothing is written beside the documents read";
}

TEST(LibreOfficeConverter, ConvertsHandWrittenRtfToText)
{
    RD_REQUIRE_LIBREOFFICE();
    TempDir dir;
    // The file name starts with a dash, so the converter must still treat it as a file and not as
    // an option.
    const QString rtf = TestFiles::Write(dir.file(QStringLiteral("-answer.rtf")),
                                  "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\n"
                                  "\\pard\\plain\\f0\\fs22 Storage tank \\b 5\\b0  holds diesel.\\par\n"
                                  "\\pard Caf\\'e9 \\u8364? 12\\tab end\\par\n}");
    const QString text = LibreOfficeReader::Text(rtf);
    EXPECT_EQ(text, QStringLiteral("Storage tank 5 holds diesel.\nCaf\u00E9 \u20AC 12\tend\n"));
}

TEST(LibreOfficeConverter, ReportsMissingFailingAndHangingLibreOffice)
{
    TempDir dir;
    const QString input = TestFiles::Write(dir.file(QStringLiteral("in.rtf")), "{\\rtf1 x}");
    // A converter of its own with a profile folder inside the temp dir, so its program and timeout
    // can be changed without touching any other converter.
    LibreOfficeConverter converter(dir.file(QStringLiteral("profile")));

    // A program path that does not exist is reported as LibreOffice not being installed.
    converter.SetProgram(dir.file(QStringLiteral("no-such-soffice")));
    EXPECT_TRUE(conversionError(converter, {input}).contains(QStringLiteral("LibreOffice is not installed")));

    // The script prints to stderr and exits with 3. The message must carry both the exit code and
    // that stderr text.
    converter.SetProgram(TestFiles::Write(dir.file(QStringLiteral("failing")), "#!/bin/sh\necho 'Error: disk on fire' >&2\nexit 3\n", true));
    const QString failed = conversionError(converter, {input});
    EXPECT_TRUE(failed.contains(QStringLiteral("exit code 3"))) << failed.toStdString();
    EXPECT_TRUE(failed.contains(QStringLiteral("disk on fire"))) << failed.toStdString();

    // A failure without a word from LibreOffice still says so.
    converter.SetProgram(TestFiles::Write(dir.file(QStringLiteral("mute")), "#!/bin/sh\nexit 1\n", true));
    const QString mute = conversionError(converter, {input});
    EXPECT_TRUE(mute.contains(QStringLiteral("exit code 1"))) << mute.toStdString();
    EXPECT_TRUE(mute.contains(QStringLiteral("gave no reason"))) << mute.toStdString();

    // LibreOffice ends with 0 even when it could not load the input.
    converter.SetProgram(TestFiles::Write(dir.file(QStringLiteral("silent")), "#!/bin/sh\necho 'Error: source file could not be loaded'\nexit 0\n", true));
    // The script exits with 0 and writes no output file, yet the call still fails, and the message
    // quotes what the program printed on stdout.
    const QString silent = conversionError(converter, {input});
    EXPECT_TRUE(silent.contains(QStringLiteral("could not convert"))) << silent.toStdString();
    EXPECT_TRUE(silent.contains(QStringLiteral("could not be loaded"))) << silent.toStdString();

    converter.SetProgram(TestFiles::Write(dir.file(QStringLiteral("hanging")), "#!/bin/sh\nsleep 30\n", true));
    // The limit of 300 is far below the script's 30-second sleep, so the wait gives up and the
    // program is reported as not finishing.
    converter.SetTimeout(300);
    const QString hung = conversionError(converter, {input});
    EXPECT_TRUE(hung.contains(QStringLiteral("did not finish"))) << hung.toStdString();

    // The hanging program is still set, yet a missing input is reported as such and not as a
    // timeout.
    EXPECT_TRUE(conversionError(converter, {dir.file(QStringLiteral("missing.doc"))}).contains(QStringLiteral("does not exist")));
    // A filter containing a path part is refused.
    EXPECT_TRUE(conversionError(converter, {input}, QStringLiteral("../x")).contains(QStringLiteral("not a conversion")));
    // An empty input list returns an empty result without a timeout, even though the hanging
    // program is set.
    EXPECT_TRUE(converter.Convert(QStringList(), QStringLiteral("rtf")).isEmpty());
}

// The copies LibreOffice reads go to the temporary folder; one that finds
// it full says why.
TEST(LibreOfficeConverter, AFullTemporaryFolderIsToldWithItsReason)
{
    TempDir dir;
    // A 16 KiB input, so copying it into the filled 64 KiB temporary folder cannot succeed.
    const QString input = TestFiles::Write(dir.file(QStringLiteral("in.rtf")), QByteArray(16 * 1024, 'x'));
    const QString program = TestFiles::Write(dir.file(QStringLiteral("soffice")), "#!/bin/sh\nexit 0\n", true);
    const QString temp = dir.file(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temp));
    const ForkedChild::Result child = ForkedChild::WithSmallDisk(temp, 64 * 1024, [&] {
        // TMPDIR is set inside the lambda that runs on the small disk, so the converter's copies
        // land there.
        qputenv("TMPDIR", QFile::encodeName(temp));
        LibreOfficeConverter converter(dir.file(QStringLiteral("profile")));
        converter.SetProgram(program);
        // If the disk cannot be filled, a marker text is returned. It fails the startsWith check
        // below, so a broken setup is not mistaken for success.
        if (!ForkedChild::FillDisk(temp, QStringLiteral("filler"), 0))
            return QByteArray("the disk could not be prepared");
        return conversionError(converter, {input}).toUtf8();
    });
    // A false ran means the child could not be started; problem says why.
    ASSERT_TRUE(child.ran) << child.problem.toStdString();
    const QString told = QString::fromUtf8(child.output);
    // The message names the input with native separators and ends with the system's own text for a
    // full disk.
    EXPECT_TRUE(told.startsWith(QStringLiteral("The file '") + QDir::toNativeSeparators(input)
                                + QStringLiteral("' could not be copied for converting: ")))
        << told.toStdString();
    EXPECT_TRUE(told.endsWith(QStringLiteral("No space left on device"))) << told.toStdString();
}

// A conversion keeps the event loop going and can be cancelled from it;
// the program is ended and the caller told.
TEST(LibreOfficeConverter, ConversionCanBeCancelledWhileTheEventLoopRuns)
{
    TempDir dir;
    // The file holds RTF but has a .doc suffix. Only its name is checked, as part of the
    // cancellation message.
    const QString input = TestFiles::Write(dir.file(QStringLiteral("in.doc")), "{\\rtf1 x}");
    LibreOfficeConverter converter(dir.file(QStringLiteral("profile")));
    converter.SetProgram(TestFiles::Write(dir.file(QStringLiteral("hanging")), "#!/bin/sh\nsleep 30\n", true));
    int ticks = 0;
    QTimer tick;
    // The 20 ms ticker shows the event loop keeps running during the conversion. In the 300 ms
    // before the cancel it could tick about 15 times, and the check asks for only 5.
    tick.setInterval(20);
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start();
    QTimer::singleShot(300, [] { ProcessWait::CancelRunning(); });
    QElapsedTimer clock;
    clock.start();
    const QString error = conversionError(converter, {input});
    // Cancelling has to end the wait well before the script's 30-second sleep would.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_GE(ticks, 5);
    EXPECT_TRUE(error.contains(QStringLiteral("was cancelled"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("in.doc"))) << error.toStdString();
}

TEST(LibreOfficeConverter, PassesArgumentsAsAListAndReadsResultsInOrder)
{
    TempDir dir;
    // Stands in for soffice: records its arguments, "converts" every input
    // by writing its name into <outdir>/<base>.rtf.
    const QString fake = TestFiles::Write(dir.file(QStringLiteral("fake-soffice")), R"(#!/bin/sh
printf '%s\n' "$@" > "$(dirname "$0")/args.txt"
out=""; prev=""
for a in "$@"; do
  [ "$prev" = "--outdir" ] && out="$a"
  prev="$a"
done
for a in "$@"; do
  case "$a" in
    */in/*) b=$(basename "$a"); printf 'from %s' "$b" > "$out/${b%.*}.rtf";;
  esac
done
)", true);
    const QString docs = dir.file(QStringLiteral("docs"));
    ASSERT_TRUE(QDir().mkpath(docs));
    // The leading --, the quotes and $HOME would be mangled by a shell or read as an option, so
    // this name checks that arguments are handed over as a list.
    const QString odd = TestFiles::Write(docs + QStringLiteral("/--help 'quoted' $HOME.docx"), "a");
    const QString plain = TestFiles::Write(docs + QStringLiteral("/Report.doc"), "b");
    const QString noSuffix = TestFiles::Write(docs + QStringLiteral("/notes"), "c");

    LibreOfficeConverter converter(dir.file(QStringLiteral("my profile")));
    converter.SetProgram(fake);
    // Each input is copied into an "in" folder under a numbered name that keeps the suffix:
    // "notes" has none, so it becomes document2. Results come back in input order, matched by
    // those names.
    const QList<QByteArray> results = converter.Convert({odd, plain, noSuffix}, QStringLiteral("rtf"));
    EXPECT_EQ(results, (QList<QByteArray>{"from document0.docx", "from document1.doc", "from document2"}));

    QFile argsFile(dir.file(QStringLiteral("args.txt")));
    ASSERT_TRUE(argsFile.open(QIODevice::ReadOnly));
    const QStringList args = QString::fromUtf8(argsFile.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Ten arguments: six fixed ones up to --outdir, the output folder at index 6, then the three
    // copies at indexes 7 to 9.
    ASSERT_EQ(args.size(), 10);
    EXPECT_EQ(args[0], QStringLiteral("--headless"));
    EXPECT_EQ(args[1], QStringLiteral("--norestore"));
    // The blank in "my profile" is percent-encoded as %20 in the file URL given for the user
    // installation.
    EXPECT_EQ(args[2], QStringLiteral("-env:UserInstallation=file://") + dir.file(QStringLiteral("my%20profile")));
    EXPECT_EQ(args[3], QStringLiteral("--convert-to"));
    EXPECT_EQ(args[4], QStringLiteral("rtf"));
    EXPECT_EQ(args[5], QStringLiteral("--outdir"));
    EXPECT_TRUE(args[7].endsWith(QStringLiteral("/in/document0.docx"))) << args[7].toStdString();
    EXPECT_FALSE(args.join(QLatin1Char(' ')).contains(QStringLiteral("docs/"))) << "the user's files are never passed";

    // Only the three inputs remain in their folder; no copies or outputs are written there.
    EXPECT_EQ(QDir(docs).entryList(QDir::Files | QDir::Hidden).size(), 3) << "nothing written beside the inputs";
}

TEST(LibreOfficeConverter, ConversionsAtOnceOnOneProfileAllSucceed)
{
    // Programs that share a profile folder convert at the same time; a
    // second LibreOffice on a busy profile used to fail with exit code 1.
    RD_REQUIRE_LIBREOFFICE();
    TempDir dir;
    // Four threads, each with its own converter on the same profile folder.
    constexpr int Count = 4;
    QStringList inputs;
    for (int i = 0; i < Count; ++i)
        inputs << TestFiles::Write(dir.file(QStringLiteral("in%1.rtf").arg(i)),
                                   QByteArray("{\\rtf1 Document ") + QByteArray::number(i) + "\\par}");
    // Both vectors are sized before any thread starts and each thread writes only its own slot, so
    // no lock is needed and nothing is reallocated under a running thread.
    std::vector<QString> texts(Count), errors(Count);
    std::vector<std::thread> threads;
    for (int i = 0; i < Count; ++i) {
        threads.emplace_back([&, i] {
            LibreOfficeConverter converter(dir.file(QStringLiteral("shared profile")));
            try {
                // TextFilter gives the filter name for plain text output.
                texts[size_t(i)] = QString::fromUtf8(converter.Convert(inputs[i], LibreOfficeConverter::TextFilter()));
            } catch (const WordEngineError &error) {
                errors[size_t(i)] = error.message();
            }
        });
    }
    // All threads are joined before any slot is read.
    for (std::thread &t : threads)
        t.join();
    for (int i = 0; i < Count; ++i) {
        EXPECT_TRUE(errors[size_t(i)].isEmpty()) << errors[size_t(i)].toStdString();
        // Each text must hold its own "Document i", so no thread picked up another thread's
        // output.
        EXPECT_TRUE(texts[size_t(i)].contains(QStringLiteral("Document %1").arg(i))) << texts[size_t(i)].toStdString();
    }
}
