#pragma once

#include <QByteArray>
#include <QString>

// The value of one merge field: plain text, or an RTF fragment of our own
// (the property-use list). The kind tells the caller how to put it into a
// report text.
class MergeValue
{
public:
    enum Kind { Text, Rtf };

    MergeValue() = default;
    static MergeValue FromText(const QString &text);
    static MergeValue FromRtf(const QByteArray &rtf);

    Kind kind() const { return m_kind; }
    bool IsRtf() const { return m_kind == Rtf; }
    bool IsEmpty() const { return m_kind == Text ? m_text.isEmpty() : m_rtf.isEmpty(); }
    // The plain text (empty for an RTF value).
    const QString &text() const { return m_text; }
    // The RTF fragment (empty for a text value).
    const QByteArray &rtf() const { return m_rtf; }

    // What goes into a report text in place of the field's group: a text
    // value as a group of its own holding the escaped text, its line ends as
    // paragraph marks, so nothing in it can open a group or a field; an RTF
    // value as it stands. An empty value gives nothing.
    QByteArray ToRtf() const;

    bool operator==(const MergeValue &) const = default;

private:
    Kind m_kind = Text;
    QString m_text;
    QByteArray m_rtf;
};
