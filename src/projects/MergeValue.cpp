#include "MergeValue.h"

#include "documents/RtfControlWords.h"
#include "documents/RtfEmitter.h"
#include "documents/RtfTokenizer.h"

MergeValue MergeValue::FromText(const QString &text)
{
    MergeValue v;
    v.m_kind = Text;
    v.m_text = text;
    return v;
}

MergeValue MergeValue::FromRtf(const QByteArray &rtf)
{
    MergeValue v;
    v.m_kind = Rtf;
    v.m_rtf = rtf;
    return v;
}

QByteArray MergeValue::ToRtf() const
{
    if (m_kind == Rtf)
        return m_rtf;
    // An empty text gives nothing at all, not an empty group "{}".
    if (m_text.isEmpty())
        return QByteArray();
    QByteArray out;
    out.reserve(m_text.size() + 8); // most values are plain text of a line
    out += '{';
    qsizetype lineStart = 0;
    // The loop runs to i == size so the last line is written too. For "a\r\nb": at i=1 the '\r'
    // writes "a", i moves past the '\n' to 2 and "\par " follows; at i=4 (the end) "b" is written.
    // The result is "{" + a + "\par " + b + "}".
    for (qsizetype i = 0; i <= m_text.size(); ++i) {
        if (i < m_text.size() && m_text[i] != u'\r' && m_text[i] != u'\n')
            continue;
        // Each line escaped as a text of its own, straight into the value:
        // this runs for every field of a merge.
        RtfEmitter(&out).Text(QStringView(m_text).sliced(lineStart, i - lineStart));
        if (i == m_text.size())
            break;
        // CR LF, CR or LF: one paragraph mark.
        if (m_text[i] == u'\r' && i + 1 < m_text.size() && m_text[i + 1] == u'\n')
            ++i;
        out += "\\par ";
        lineStart = i + 1;
    }
    out += '}';
    return out;
}

namespace {
// A control word that puts no text into the document (a format word): the
// text after it is what follows the value.
bool writesNoText(const RtfToken &t)
{
    const RtfControlWord word = RtfControlWords::Find(t.data, t.prefix);
    // Words with a special character write text, so the text after them is not what follows the
    // field.
    if (word.special != 0)
        return false; // \tab, \line, \emdash...
    switch (word.id) {
    case RtfControlWord::Par:
    case RtfControlWord::Cell:
    case RtfControlWord::Row:
    case RtfControlWord::NestCell:
    case RtfControlWord::NestRow:
    case RtfControlWord::Sect:
    case RtfControlWord::Unicode:
        return false;
    default:
        return true;
    }
}
} // namespace

bool MergeValue::NeedsBlankAfter(QByteArrayView rtf, qsizetype fieldEnd)
{
    // Only a control word right at fieldEnd can swallow a blank. An offset out of range, or any
    // other byte there, gives false.
    if (fieldEnd < 0 || fieldEnd >= rtf.size() || rtf[fieldEnd] != '\\')
        return false;
    RtfTokenizer tokens(rtf.sliced(fieldEnd));
    RtfToken t;
    // Skips every format word. The loop stops at the first token that is not one: text, a brace, a
    // text-writing word, or the end.
    for (tokens.Next(t); t.type == RtfToken::ControlWord && writesNoText(t); tokens.Next(t)) {
    }
    // A blank is needed unless that first token is text that opens with a blank of its own. A
    // brace or a \par there also gives true.
    return !(t.type == RtfToken::Text && t.data.starts_with(' '));
}

QString MergeValue::ReportText(bool blankAfter, const Attachments *attachments) const
{
    QString t = m_text;
    if (blankAfter)
        t += QLatin1Char(' ');

    static const QString picture = QStringLiteral("<<Picture");
    static const QString file = QStringLiteral("<<File");
    static const QString picturePrefix = QStringLiteral("<<Picture: ");
    static const QString filePrefix = QStringLiteral("<<File: ");
    qsizetype searchFrom = 0;
    // Markers are cut out only when a caller takes the paths. Each pass handles whichever of the
    // two markers comes first. For "see <<Picture: a.png>> end", the path "a.png" is stored as a
    // picture and the text becomes "see  end".
    while (attachments) {
        const qsizetype pp = t.indexOf(picture, searchFrom);
        const qsizetype fp = t.indexOf(file, searchFrom);
        if (pp < 0 && fp < 0)
            break;
        const bool isPic = pp >= 0 && (fp < 0 || pp < fp);
        const qsizetype at = isPic ? pp : fp;
        const qsizetype end = t.indexOf(QLatin1String(">>"), at);
        // A marker without ">>" ends the search, and everything from it on stays as text.
        if (end < 0)
            break; // no end: the rest stays as text
        const QString &prefix = isPic ? picturePrefix : filePrefix;
        // Without ": " the path starts right after the word, so "<<Filex.doc>>" gives "x.doc".
        const qsizetype pathStart =
            QStringView(t).sliced(at).startsWith(prefix) ? at + prefix.size() : at + (isPic ? picture : file).size();
        attachments->paths.append(t.mid(pathStart, end - pathStart));
        attachments->isPicture.append(isPic);
        t.remove(at, end + 2 - at);
        // The text after the cut now starts at `at`, so the search goes on from there.
        searchFrom = at;
    }

    const qsizetype firstCrLf = t.indexOf(QLatin1String("\r\n"));
    // The CR LF is dropped only when the first one is the last two characters, so "a\r\n" loses it
    // while "a\r\nb\r\n" keeps both.
    if (firstCrLf >= 0 && firstCrLf == t.size() - 2)
        t.chop(2);
    return t;
}

QByteArray MergeValue::ReportRtf(bool blankAfter, const Attachments *attachments) const
{
    // RTF values and empty text skip ReportText, so they get neither a blank nor any marker
    // cutting.
    if (m_kind == Rtf || m_text.isEmpty())
        return ToRtf();
    QByteArray rtf = FromText(ReportText(blankAfter, attachments)).ToRtf();
    if (rtf.contains("\\u"))
        rtf.insert(1, "\\uc1 ");
    return rtf;
}
