#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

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

    // Where a report text's RTF goes on at byte `fieldEnd` after a field:
    // whether a text value put in place of the field needs a blank after it.
    // It does where control words follow the field, as their delimiting
    // blank is no text, unless the text after them starts with a blank of
    // its own (as it does after every field the question editor writes: the
    // next run opens with \plain).
    static bool NeedsBlankAfter(QByteArrayView rtf, qsizetype fieldEnd);

    // The files a report text's values name, in order: the path, and
    // whether it is a picture (else a file to insert).
    struct Attachments {
        QStringList &paths;
        QList<bool> &isPicture;
    };
    // What a text value puts into a report text: a blank after it when
    // `blankAfter` (see NeedsBlankAfter), the "<<Picture: path>>" and
    // "<<File: path>>" markers cut out when `attachments` takes their paths
    // (the preview, which inserts nothing, keeps them as text), and a line
    // end that ends its first line at its very end dropped.
    QString ReportText(bool blankAfter, const Attachments *attachments) const;
    // The RTF that stands in a report text in place of the field: an RTF
    // value as it is, a text value as ToRtf writes its ReportText. Where
    // that holds \uN escapes it starts with \uc1: the text around may have
    // the reader skip more fallback characters (\ucN) and so eat its own.
    QByteArray ReportRtf(bool blankAfter, const Attachments *attachments) const;

    bool operator==(const MergeValue &) const = default;

private:
    Kind m_kind = Text;
    QString m_text;
    QByteArray m_rtf;
};
