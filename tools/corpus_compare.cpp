// Checks the word engine against documents other programs wrote: each file
// of a folder is opened and saved by the engine, and LibreOffice's plain
// text of what we saved is compared with its plain text of the original.
// For a file LibreOffice had to convert (Word, OpenDocument), the text of
// LibreOffice's own RTF of it (what the engine reads) counts as well: text
// LibreOffice loses in its own RTF is not ours to keep.
//
//   corpus_compare [--keep FOLDER] [--expect-differences LIST] FOLDER...
//
// Every file under the folders is taken (sub-folders too), except README*
// and LICENSE* files. --keep writes the saved documents and all texts there.
// A file named in the list (one name a line, "#" starts a comment) may
// differ: what the engine does not support (the README lists it).
// A file LibreOffice cannot turn into text is reported and left out; one
// whose saved copy it cannot read differs.
// Exit code 0 when every other file reads the same, 1 when one does not,
// 77 when LibreOffice is not installed (a test runner counts that skipped).

#include "documents/LibreOfficeConverter.h"
#include "documents/RtfWordEngine.h"
#include "documents/WordEngineError.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

namespace {

// Texts compared line by line, without trailing blanks and blank lines:
// where a paragraph ends with a blank is layout, not text.
QStringList lines(const QByteArray &utf8)
{
    QString text = QString::fromUtf8(utf8);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList out;
    for (QString line : text.split(QLatin1Char('\n'))) {
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        if (!line.isEmpty())
            out << line;
    }
    return out;
}

// The first line that differs, for the report.
QString firstDifference(const QStringList &expected, const QStringList &actual)
{
    const qsizetype n = std::max(expected.size(), actual.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString a = i < expected.size() ? expected[i] : QStringLiteral("(nothing)");
        const QString b = i < actual.size() ? actual[i] : QStringLiteral("(nothing)");
        if (a != b)
            return QStringLiteral("line %1: LibreOffice reads \"%2\" in the original, \"%3\" in ours").arg(i + 1).arg(a, b);
    }
    return QString();
}

void print(const QString &line)
{
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
}

QSet<QString> readList(const QString &path)
{
    QSet<QString> names;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return names;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).section(QLatin1Char('#'), 0, 0).trimmed();
        if (!line.isEmpty())
            names.insert(line);
    }
    return names;
}

// Converts paths[from, from + n) with the filter into `out`, in one
// LibreOffice run when every file converts; a run one file fails is split in
// two until that file is alone, and its reason goes to `why`, so that one
// file LibreOffice cannot read costs a few runs, not the whole comparison.
void convertEach(LibreOfficeConverter &converter, const QStringList &paths, qsizetype from, qsizetype n,
                 const QString &filter, QList<std::optional<QByteArray>> &out, QStringList &why)
{
    if (n <= 0)
        return;
    try {
        const QList<QByteArray> texts = converter.Convert(paths.mid(from, n), filter);
        for (qsizetype i = 0; i < n; ++i)
            out[from + i] = texts[i];
        return;
    } catch (const WordEngineError &error) {
        if (n == 1) {
            why[from] = error.message();
            return;
        }
    }
    convertEach(converter, paths, from, n / 2, filter, out, why);
    convertEach(converter, paths, from + n / 2, n - n / 2, filter, out, why);
}

struct Conversions {
    QList<std::optional<QByteArray>> results; // none where LibreOffice failed
    QStringList why;                          // its reason there
};

Conversions convertAll(LibreOfficeConverter &converter, const QStringList &paths, const QString &filter)
{
    Conversions c;
    c.results.resize(paths.size());
    c.why.resize(paths.size());
    convertEach(converter, paths, 0, paths.size(), filter, c.results, c.why);
    return c;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList folders;
    QString keep;
    QSet<QString> mayDiffer;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--keep") && i + 1 < args.size())
            keep = args[++i];
        else if (args[i] == QLatin1String("--expect-differences") && i + 1 < args.size())
            mayDiffer = readList(args[++i]);
        else
            folders << args[i];
    }
    if (folders.isEmpty()) {
        print(QStringLiteral("usage: corpus_compare [--keep FOLDER] [--expect-differences LIST] FOLDER..."));
        return 2;
    }
    if (!LibreOfficeConverter::IsAvailable()) {
        print(QStringLiteral("LibreOffice is not installed: nothing compared."));
        return 77;
    }

    QStringList files;
    for (const QString &folder : folders) {
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = QFileInfo(path).fileName();
            if (!name.startsWith(QLatin1String("README")) && !name.startsWith(QLatin1String("LICENSE"))
                && !name.endsWith(QLatin1String(".txt")) && !name.endsWith(QLatin1String(".md")))
                files << path;
        }
    }
    files.sort();
    QTemporaryDir temp;
    const QString work = keep.isEmpty() ? temp.path() : keep;
    QDir().mkpath(work);

    // Our side: open and save each file with the engine.
    LibreOfficeConverter converter;
    auto shared = std::shared_ptr<LibreOfficeConverter>(&converter, [](LibreOfficeConverter *) {});
    QStringList saved, originals, converted;
    QStringList failures;
    for (int i = 0; i < files.size(); ++i) {
        const QString ours = QDir(work).filePath(QStringLiteral("%1-ours.rtf").arg(i));
        try {
            RtfWordEngine engine([](const QUrl &) { return true; });
            engine.SetConverter(shared);
            engine.FileOpen(files[i]);
            engine.FileSaveAs(ours);
            engine.FileExit(WordEngine::DoNotSaveChanges);
        } catch (const WordEngineError &error) {
            failures << QStringLiteral("%1: the engine could not open or save it: %2").arg(files[i], error.message());
            continue;
        }
        originals << files[i];
        saved << ours;
        if (!files[i].endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive))
            converted << files[i];
    }

    // LibreOffice's side, in as few runs as it takes.
    const Conversions originalTexts = convertAll(converter, originals, LibreOfficeConverter::TextFilter());
    const Conversions savedTexts = convertAll(converter, saved, LibreOfficeConverter::TextFilter());
    QHash<QString, QStringList> viaOwnRtf;
    if (!converted.isEmpty()) {
        const Conversions rtfs = convertAll(converter, converted, QStringLiteral("rtf"));
        QStringList rtfPaths, rtfOf;
        for (int i = 0; i < converted.size(); ++i) {
            if (!rtfs.results[i])
                continue;
            rtfPaths << QDir(work).filePath(QStringLiteral("lo-%1.rtf").arg(i));
            rtfOf << converted[i];
            writeFile(rtfPaths.back(), *rtfs.results[i]);
        }
        const Conversions texts = convertAll(converter, rtfPaths, LibreOfficeConverter::TextFilter());
        for (int i = 0; i < rtfPaths.size(); ++i) {
            if (texts.results[i])
                viaOwnRtf.insert(rtfOf[i], lines(*texts.results[i]));
        }
    }

    // A file LibreOffice cannot read at all is no test of ours.
    int same = 0, allowed = 0, unread = 0;
    // A file that differs: expected where the list names it, else a failure.
    const auto differs = [&](const QString &original, const QString &name, const QString &why) {
        if (mayDiffer.contains(name)) {
            ++allowed;
            print(QStringLiteral("differs   %1 (expected): %2").arg(original, why));
        } else {
            failures << QStringLiteral("%1: %2").arg(original, why);
        }
    };
    for (int i = 0; i < originals.size(); ++i) {
        if (!originalTexts.results[i]) {
            ++unread;
            print(QStringLiteral("unread    %1: LibreOffice cannot turn it into text: %2")
                      .arg(originals[i], originalTexts.why[i]));
            continue;
        }
        const QString name = QFileInfo(originals[i]).fileName();
        if (!savedTexts.results[i]) {
            differs(originals[i], name,
                    QStringLiteral("LibreOffice cannot turn ours into text: %1").arg(savedTexts.why[i]));
            continue;
        }
        const QStringList expected = lines(*originalTexts.results[i]);
        const QStringList actual = lines(*savedTexts.results[i]);
        if (!keep.isEmpty()) {
            writeFile(QDir(work).filePath(QStringLiteral("%1-original.txt").arg(i)), *originalTexts.results[i]);
            writeFile(QDir(work).filePath(QStringLiteral("%1-ours.txt").arg(i)), *savedTexts.results[i]);
        }
        if (expected == actual || (viaOwnRtf.contains(originals[i]) && viaOwnRtf.value(originals[i]) == actual)) {
            ++same;
            print(QStringLiteral("same      %1").arg(originals[i]));
            continue;
        }
        differs(originals[i], name, firstDifference(expected, actual));
    }
    for (const QString &failure : failures)
        print(QStringLiteral("DIFFERS   %1").arg(failure));
    print(QStringLiteral("%1 of %2 files read the same, %3 differ as expected, %4 differ, %5 LibreOffice cannot read")
              .arg(same)
              .arg(files.size())
              .arg(allowed)
              .arg(failures.size())
              .arg(unread));
    return failures.isEmpty() ? 0 : 1;
}
