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
    QList<QByteArray> originalTexts, savedTexts;
    QHash<QString, QStringList> viaOwnRtf;
    try {
        originalTexts = converter.Convert(originals, LibreOfficeConverter::TextFilter());
        savedTexts = converter.Convert(saved, LibreOfficeConverter::TextFilter());
        if (!converted.isEmpty()) {
            const QList<QByteArray> rtfs = converter.Convert(converted, QStringLiteral("rtf"));
            QStringList rtfPaths;
            for (int i = 0; i < rtfs.size(); ++i) {
                rtfPaths << QDir(work).filePath(QStringLiteral("lo-%1.rtf").arg(i));
                writeFile(rtfPaths.back(), rtfs[i]);
            }
            const QList<QByteArray> texts = converter.Convert(rtfPaths, LibreOfficeConverter::TextFilter());
            for (int i = 0; i < texts.size(); ++i)
                viaOwnRtf.insert(converted[i], lines(texts[i]));
        }
    } catch (const WordEngineError &error) {
        print(QStringLiteral("LibreOffice failed: %1").arg(error.message()));
        return 1;
    }

    int same = 0, allowed = 0;
    for (int i = 0; i < originals.size(); ++i) {
        const QStringList expected = lines(originalTexts[i]);
        const QStringList actual = lines(savedTexts[i]);
        if (!keep.isEmpty()) {
            writeFile(QDir(work).filePath(QStringLiteral("%1-original.txt").arg(i)), originalTexts[i]);
            writeFile(QDir(work).filePath(QStringLiteral("%1-ours.txt").arg(i)), savedTexts[i]);
        }
        const QString name = QFileInfo(originals[i]).fileName();
        if (expected == actual || (viaOwnRtf.contains(originals[i]) && viaOwnRtf.value(originals[i]) == actual)) {
            ++same;
            print(QStringLiteral("same      %1").arg(originals[i]));
            continue;
        }
        const QString why = firstDifference(expected, actual);
        if (mayDiffer.contains(name)) {
            ++allowed;
            print(QStringLiteral("differs   %1 (expected): %2").arg(originals[i], why));
            continue;
        }
        failures << QStringLiteral("%1: %2").arg(originals[i], why);
    }
    for (const QString &failure : failures)
        print(QStringLiteral("DIFFERS   %1").arg(failure));
    print(QStringLiteral("%1 of %2 files read the same, %3 differ as expected, %4 differ")
              .arg(same)
              .arg(files.size())
              .arg(allowed)
              .arg(failures.size()));
    return failures.isEmpty() ? 0 : 1;
}
