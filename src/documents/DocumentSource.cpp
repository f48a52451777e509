#include "DocumentSource.h"

#include "LibreOfficeConverter.h"
#include "documents/ReadableFile.h"
#include "WordEngineError.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <unistd.h>
#endif

namespace {

// Windows-1252 characters 0x80..0x9F; undefined bytes map to U+FFFD.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

// The rest of a file already open, from its start.
QByteArray readAll(QFile &file, const QString &shown)
{
    // A file just opened is at its start; a seek is one more system call.
    if (file.pos() != 0 && !file.seek(0))
        throw WordEngineError(QStringLiteral("The file '%1' cannot be read.").arg(shown));
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw WordEngineError(QStringLiteral("The file '%1' cannot be read: %2").arg(shown, file.errorString()));
    return data;
}

#ifdef Q_OS_UNIX
// The whole of a file of a size known from its check, in one system call
// for a file of its size: QFile would ask the system for the size twice
// more first. Reading at an offset leaves the file's position alone, so
// the QFile still reads from its start afterwards. A file that claims no
// size (the system's own, under /proc) is read to its end as before.
QByteArray readWhole(QFile &file, qint64 size, const QString &shown)
{
    const int fd = file.handle();
    if (size <= 0 || fd < 0)
        return readAll(file, shown);
    QByteArray data(qsizetype(size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::pread(fd, data.data() + done, size_t(data.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw WordEngineError(QStringLiteral("The file '%1' cannot be read: %2").arg(shown, qt_error_string(errno)));
        if (n == 0)
            break; // shorter than it was: what is there
        done += qsizetype(n);
    }
    data.truncate(done);
    return data;
}
#else
QByteArray readWhole(QFile &file, qint64, const QString &shown)
{
    return readAll(file, shown);
}
#endif

} // namespace

QString DocumentSource::DecodeText(const QByteArray &bytes)
{
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    text.clear();
    text.reserve(data.size());
    for (const char c : data) {
        const auto u = quint8(c);
        text += (u >= 0x80 && u < 0xA0) ? QChar(Cp1252High[u - 0x80]) : QChar(u);
    }
    return text;
}

DocumentSource DocumentSource::Read(const QString &path, LibreOfficeConverter *converter)
{
    // Checked, measured, told apart and read through the one open file.
    QFile file;
    qint64 checked = -1;
    ReadableFile::Require(path, file, &checked);
    const QString shown = QDir::toNativeSeparators(path);
    const qint64 size = checked >= 0 ? checked : file.size();
    if (size > MaxBytes)
        throw WordEngineError(QStringLiteral("The file '%1' is too large to be read as a document (more than %2 MB).")
                                  .arg(shown)
                                  .arg(MaxBytes / (1024 * 1024)));
    DocumentSource source;
    // A file no larger than what its kind is told from is read once and
    // told apart in memory: a picture format's test reads it in lines,
    // from an unbuffered file one system call each.
    const bool small = size <= DocumentKind::SampleSize;
    const QByteArray whole = small ? readWhole(file, size, shown) : QByteArray();
    source.kind = small ? DocumentKind::DetectData(whole) : DocumentKind::DetectDevice(file);
    switch (source.kind) {
    case DocumentKind::Rtf:
        source.rtf = small ? whole : readAll(file, shown);
        break;
    case DocumentKind::PlainText:
        source.text = DecodeText(small ? whole : readAll(file, shown));
        break;
    case DocumentKind::WordBinary:
    case DocumentKind::Docx:
    case DocumentKind::Odt:
    case DocumentKind::FlatOdt:
        if (!converter)
            throw WordEngineError(QStringLiteral("'%1' is a %2, which cannot be read without LibreOffice.")
                                      .arg(shown, DocumentKind::Name(source.kind)));
        file.close(); // LibreOffice reads it on its own
        source.rtf = converter->ToRtf(path);
        break;
    case DocumentKind::Picture:
        throw WordEngineError(QStringLiteral("'%1' is a picture, not a document.").arg(shown));
    case DocumentKind::Unknown:
        // A zip archive this detection does not know (a Word document with
        // its main part under another name, a damaged one) may still be
        // one LibreOffice reads: it tries, and its reason is shown when not.
        if (converter && DocumentKind::IsZip(file)) {
            file.close();
            try {
                source.rtf = converter->ToRtf(path);
            } catch (const WordEngineError &error) {
                if (error.WasCancelled())
                    throw;
                throw WordEngineError(QStringLiteral("'%1' is not a document that can be read: %2").arg(shown, error.message()));
            }
            source.kind = DocumentKind::Docx; // converted, like the packages it resembles
            break;
        }
        throw WordEngineError(QStringLiteral("'%1' is not a document that can be read: only RTF, Word, "
                                             "OpenDocument and plain text files can be.").arg(shown));
    }
    return source;
}
