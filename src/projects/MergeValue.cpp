#include "MergeValue.h"

#include "documents/RtfText.h"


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
    if (m_text.isEmpty())
        return QByteArray();
    QByteArray out("{");
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i <= m_text.size(); ++i) {
        if (i < m_text.size() && m_text[i] != u'\r' && m_text[i] != u'\n')
            continue;
        out += RtfText::EscapeText(m_text.sliced(lineStart, i - lineStart));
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
