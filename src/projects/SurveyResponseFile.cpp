/*
 * Parses a survey file: a length-prefixed questionnaire path in single-byte text, a header string
 * that is read and dropped, an answer count, then for each answer its values, its visited flag, an
 * instance count and each instance's values. Reader wraps the bytes in a QBuffer and checks every
 * read against the bytes left, throwing Damaged with a message naming what was being read. Parse
 * catches that and ExchangeFileError, so a damaged file gives false and a message and leaves
 * contents unchanged. ReadFile only loads the bytes that Parse takes.
 */
#include "SurveyResponseFile.h"

#include "platform/Cp1252.h"
#include "questionnaires/Pocketfuncs.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

namespace {
// Thrown to unwind a parse; reason becomes the error text.
class Damaged
{
public:
    QString reason;
};

class Reader
{
public:
    // m_bytes is declared before m_buffer, so the buffer is built over a byte array that already
    // holds the data.
    explicit Reader(const QByteArray &bytes) : m_bytes(bytes), m_buffer(&m_bytes) { m_buffer.open(QIODevice::ReadOnly); }

    qint64 left() const { return m_bytes.size() - m_buffer.pos(); }

    void need(qint64 count, const QString &what)
    {
        // Every read checks first, so a short file gives a message naming the field rather than a
        // partial value.
        if (count > left())
            throw Damaged{QStringLiteral("The survey file ends before %1.").arg(what)};
    }
    qint32 integer(const QString &what)
    {
        need(4, what);
        return ReadInt(m_buffer);
    }
    bool flag(const QString &what)
    {
        need(1, what);
        return ReadByte(m_buffer) != 0; // any non-zero byte counts as set
    }
    QString string(const QString &what)
    {
        need(4, what);
        // The length is read without moving the buffer, because ReadWideString reads it again.
        const quint32 count = qFromLittleEndian<quint32>(m_bytes.constData() + m_buffer.pos());
        if (count > MaxWideStringUnits)
            throw Damaged{QStringLiteral("The survey file is damaged: %1 claims %2 characters (at most %3).")
                              .arg(what).arg(count).arg(MaxWideStringUnits)};
        // Each unit takes 2 bytes: a count of 5 needs 4 + 10 = 14 bytes; the qint64 keeps the
        // product from overflowing.
        need(4 + 2 * qint64(count), what);
        QString text;
        if (!ReadWideString(m_buffer, text))
            throw Damaged{QStringLiteral("The survey file is damaged at %1.").arg(what)};
        return text;
    }
    QByteArray raw(qint64 count, const QString &what)
    {
        need(count, what);
        return m_buffer.read(count);
    }

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
};

void readValues(Reader &in, SAnswer &answer, const QString &what)
{
    // The order strings, then integers, then flags, and the fixed array sizes, make up one record
    // of the file.
    for (QString &s : answer.Strings)
        s = in.string(what);
    for (qint32 &v : answer.Ints)
        v = in.integer(what);
    for (bool &b : answer.Bools)
        b = in.flag(what);
}
} // namespace

bool SurveyResponseFile::Parse(const QByteArray &bytes, Contents &contents, QString *error)
{
    Contents parsed;
    try {
        Reader in(bytes);
        const qint32 n = in.integer(QStringLiteral("the questionnaire path"));
        if (n < 0 || n > MaxPathBytes)
            throw Damaged{QStringLiteral("The survey file is damaged: its questionnaire path is %1 bytes long (at most %2).")
                              .arg(n).arg(MaxPathBytes)};
        // The path length was checked against MaxPathBytes before these bytes are taken.
        const QByteArray path = in.raw(n, QStringLiteral("the questionnaire path"));
        // The handheld's path is kept up to its first zero byte, as a
        // terminated buffer would hold it.
        const qsizetype end = path.indexOf('\0');
        const QByteArray kept = end < 0 ? path : path.left(end);
        parsed.QuestionnairePath.reserve(kept.size());
        for (const char c : kept)
            parsed.QuestionnairePath.append(QChar(Cp1252::Decode(static_cast<unsigned char>(c))));
        // The header is read only to move past it.
        in.string(QStringLiteral("the header"));
        const qint32 count = in.integer(QStringLiteral("the answer count"));
        // Every answer takes at least MinAnswerRecordBytes, so a count the remaining bytes cannot
        // hold is refused before the vector is sized, and a damaged count never allocates a huge
        // vector.
        if (count < 0 || qint64(count) * MinAnswerRecordBytes > in.left())
            throw Damaged{QStringLiteral("The survey file is damaged: it claims %1 answers, more than its %2 remaining bytes can hold.")
                              .arg(count).arg(in.left())};
        parsed.Answers.resize(size_t(count));
        for (qint32 i = 0; i < count; ++i) {
            const QString what = QStringLiteral("the end of answer %1").arg(i + 1);
            SAnswer &answer = parsed.Answers[size_t(i)];
            readValues(in, answer, what);
            answer.Visited = in.flag(what);
            const qint32 instances = in.integer(what);
            if (instances < 0 || instances > AnswerSlot::MaxInstances)
                throw Damaged{QStringLiteral("The survey file is damaged: answer %1 claims %2 entries (at most %3).")
                                  .arg(i + 1).arg(instances).arg(AnswerSlot::MaxInstances)};
            // The same bound for the entries, before Instances is sized.
            if (qint64(instances) * MinInstanceRecordBytes > in.left())
                throw Damaged{QStringLiteral("The survey file ends before the entries of answer %1.").arg(i + 1)};
            answer.Instances.resize(size_t(instances));
            // InstanceCount is kept equal to the entries read; entries carry no Visited flag or
            // entries of their own in the file.
            answer.InstanceCount = instances;
            for (qint32 k = 0; k < instances; ++k)
                readValues(in, answer.Instances[size_t(k)],
                           QStringLiteral("the end of entry %1 of answer %2").arg(k + 1).arg(i + 1));
        }
        // An answer count damaged to a smaller one leaves answers behind.
        if (in.left() != 0)
            throw Damaged{QStringLiteral("The survey file is damaged: %1 bytes follow its last answer (it claims %2 answers).")
                              .arg(in.left()).arg(count)};
    } catch (const Damaged &d) {
        if (error)
            *error = d.reason;
        return false;
    } catch (const ExchangeFileError &e) {
        if (error)
            *error = e.message();
        return false;
    }
    // contents changes only after the whole file parsed.
    contents = std::move(parsed);
    return true;
}

bool SurveyResponseFile::ReadFile(const QString &path, QByteArray &bytes, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("The survey file '%1' cannot be read: %2").arg(path, file.errorString());
        return false;
    }
    bytes = file.readAll();
    // A read error after a successful open is reported with the same message as a failed open.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("The survey file '%1' cannot be read: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
