// The word engine pastes RTF that the report output puts together from
// stored texts, and opens and inserts files from anywhere. Whatever the
// bytes, every command either works or throws WordEngineError, and the
// document stays one the engine can save and read again.
//
// The first byte chooses the commands; the rest is the RTF. Each command
// runs once on what an input brings; what would only repeat the same
// reading or copying on the template's untouched parts is done once.
#include "RtfFuzzTarget.h"
#include "documents/LibreOfficeConverter.h"
#include "documents/RtfWordEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

const char *const Template =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}{\\f1 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
    "{\\stylesheet{\\s0 Normal;}{\\s1\\b\\f1\\fs28 Phase 1 ESA,ESA;}}"
    "\\pard\\s0 Title\\par\\pard\\s1 First\\par\\pard\\s0 Body {\\b bold}\\par"
    "\\pard\\s1 Second\\par\\pard\\intbl A\\cell B\\cell\\row\\pard\\s1 Third\\par\\pard Last}";

// Files go to memory where the system offers it: the engine saves through
// a synced atomic replace, which on a disk costs more than all the rest.
QString temporaryTemplate()
{
    const QString shm = QStringLiteral("/dev/shm");
    const QString base = QFileInfo(shm).isDir() && QFileInfo(shm).isWritable() ? shm : QDir::tempPath();
    return base + QStringLiteral("/fuzz_wordengine-XXXXXX");
}

struct Setup {
    QTemporaryDir dir{temporaryTemplate()};
    QString templatePath = dir.filePath(QStringLiteral("template.rtf"));
    QString inputPath = dir.filePath(QStringLiteral("input.rtf"));
    QString savedPath = dir.filePath(QStringLiteral("saved.rtf"));
    QByteArray inputName = QFile::encodeName(inputPath);
    int inputFile = ::open(inputName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    QByteArray savedName = QFile::encodeName(savedPath);
    // Inputs that look like Word or OpenDocument files would start
    // LibreOffice, seconds each: the engine is given a converter whose
    // program is missing, so they take the engine's error path at once.
    std::shared_ptr<LibreOfficeConverter> converter = std::make_shared<LibreOfficeConverter>(dir.path());

    // The template as the engine opens it, read once: each input starts
    // from a copy instead of reading and parsing the file again.
    RtfDocument templateDocument;

    Setup()
    {
        converter->SetProgram(dir.filePath(QStringLiteral("no-libreoffice")));
        QFile file(templatePath);
        if (file.open(QIODevice::WriteOnly))
            file.write(Template);
        file.close();
        RtfWordEngine word([](const QUrl &) { return true; });
        word.FileOpen(templatePath);
        templateDocument = word.Document();
    }
    ~Setup()
    {
        if (inputFile >= 0)
            ::close(inputFile);
    }
    Setup(const Setup &) = delete;
    Setup &operator=(const Setup &) = delete;
};

Setup &setup()
{
    static Setup s;
    return s;
}

// The input as a file, written over the last one through a descriptor kept
// open, in two system calls: what the engine does with a file is under
// test, not how this target writes one (opening it anew and truncating it
// cost as much as the engine's own reading of it).
void write(int fd, const QByteArray &data)
{
    if (fd < 0)
        return;
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t n = ::pwrite(fd, data.constData() + done, size_t(data.size() - done), off_t(done));
        if (n <= 0)
            break;
        done += n;
    }
    // Should either call fail, InsertFile reads whatever the file holds.
    [[maybe_unused]] const int truncated = ::ftruncate(fd, off_t(data.size()));
}

// The input as the engine reads a pasted text; null when it does not read
// (the paste then goes through the engine's own reading and fails there).
std::shared_ptr<const RtfDocument> readAsPasted(const QByteArray &rtf)
{
    try {
        return std::make_shared<RtfDocument>(RtfWordEngine::ReadClipboardRtf(rtf, "EditPasteSpecial"));
    } catch (const WordEngineError &) {
        return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Inputs no longer than 2 KB: each is read, pasted and saved several
    // times, and libFuzzer's own bound (4 KB, its least) doubles that work
    // late in a run. The longest thing the engine's reading caps, a style's
    // name of 1024 characters, still fits with its document round it.
    addRtfFuzzerFlags(argc, argv, {"-max_len=2048"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0 || size > 64 * 1024)
        return 0;
    const unsigned mode = data[0];
    const QByteArray rtf(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    Setup &s = setup();
    RtfWordEngine word([](const QUrl &) { return true; });
    word.SetConverter(s.converter);
    try {
        word.OpenDocument(s.templateDocument, s.templatePath);
        if (mode & 8) {
            write(s.inputFile, rtf);
            try {
                word.InsertFile(s.inputPath);
            } catch (const WordEngineError &) {
            }
        }
        word.StartOfDocument();
        word.EditFindClearFormatting();
        word.EditFindStyle(QStringLiteral("ESA"));
        word.EditFind();
        // Read once, pasted under every heading that takes it, as the merge
        // pastes the fragments it read.
        std::shared_ptr<const RtfDocument> fragment;
        bool read = false;
        bool refused = false;
        for (int round = 0; word.EditFindFound() != 0 && round < 8; ++round) {
            word.GetText(word.GetSelStartPos(), word.GetSelEndPos());
            // Bits 5 to 7 pass over the template's three headings (above
            // body text, above a table row, at the document's end): each
            // place still takes the pastes of half the inputs, and an input
            // costs one and a half pastes on average instead of three.
            if (round < 3 && ((mode >> (5 + round)) & 1) != 0) {
                word.EditFind();
                continue;
            }
            // The merge copies each heading before it pastes. The template's
            // own headings copy alike every time: the first heading pasted
            // under and those the input brought (past the template's three)
            // are copied.
            if (!read || round >= 3)
                word.EditCopy();
            if (!read) {
                fragment = readAsPasted(rtf);
                read = true;
            }
            if (mode & 1) {
                word.EndOfLine();
                word.LineDown();
            }
            // The text outlives the engine: held by reference, the writer
            // fits in the function object without an allocation per paste.
            if (fragment) {
                word.SetClipboardFragment(fragment, [&rtf] { return rtf; });
                try {
                    word.EditPasteSpecial();
                } catch (const WordEngineError &) {
                }
            } else if (!refused) {
                // A text that does not read fails the engine's paste before
                // the paste looks at the document: once shows it, and each
                // further paste would only read the same bytes to the same
                // error again.
                word.SetClipboardRtf(rtf);
                try {
                    word.EditPasteSpecial();
                } catch (const WordEngineError &) {
                    refused = true;
                }
            }
            if (mode & 2)
                word.CheckBoxFormField();
            word.EditFind();
        }
        const int length = word.Document().Length();
        word.GetText(0, length);
        if (mode & 4) {
            // The first Normal paragraph copied into a new document.
            word.StartOfDocument();
            word.EditFindClearFormatting();
            word.EditFindStyle(QStringLiteral("Normal"));
            word.EditFind();
            if (word.EditFindFound() != 0) {
                word.EditCopy();
                const QByteArray copied = word.ClipboardRtf();
                word.FileNew();
                word.SetClipboardRtf(copied);
                word.EditPaste();
            }
        }
        if (mode & 16) {
            word.FormShading();
            // A new file each time: replacing one first copies its
            // permissions and renames, a dozen more system calls that
            // have nothing to do with the input.
            ::unlink(s.savedName.constData());
            word.FileSaveAs(s.savedPath);
            word.FileOpen(s.savedPath);
            word.GetText(0, word.Document().Length());
        }
    } catch (const WordEngineError &) {
    }
    return 0;
}
