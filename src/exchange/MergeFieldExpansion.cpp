#include "MergeFieldExpansion.h"

#include "platform/Cp1252.h"
#include "projects/MergeFieldValues.h"

namespace {

// Report texts are RTF in the stored code page; characters outside it (never
// written by our editor) become "?".
QByteArray toStoredBytes(const QString &text)
{
    // Most texts are ASCII, which is Latin-1 and the code page alike: one
    // look over the text tells.
    char16_t any = 0;
    for (const QChar ch : text)
        any = char16_t(any | ch.unicode());
    if (any < 0x80)
        return text.toLatin1();
    // One byte per character, written in place: this runs for every report
    // text of a merge.
    QByteArray out(text.size(), Qt::Uninitialized);
    char *to = out.data();
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x80) {
            *to++ = char(c);
            continue;
        }
        const int b = Cp1252::Encode(c);
        *to++ = b < 0 ? '?' : char(b);
    }
    return out;
}

} // namespace

QByteArray MergeFieldExpansion::ExpandMergeFields(const SurveyResponse &view, const QString &text, int response,
                                                  qint32 type, WordEngine *)
{
    AttachmentPaths.clear();
    AttachmentIsPicture.clear();
    QByteArray out = toStoredBytes(text);
    qsizetype from = 0;
    while (from <= out.size()) {
        qsizetype start = 0;
        qsizetype length = 0;
        QString name;
        const QByteArray group = MergeFieldValues::FindMergeField(out, start, length, from, name);
        if (group.isEmpty() || length <= 0)
            break;
        const bool blankAfter = MergeValue::NeedsBlankAfter(out, start + length);
        const int index = MergeFieldValues::MatchMergeFieldName(name);
        const QByteArray value =
            ExpandedValue(view, index, response, type, blankAfter, AttachmentPaths, AttachmentIsPicture);
        out.replace(start, length, value);
        // Go on after the value: nothing a value holds is ever taken for a
        // field.
        from = start + value.size();
    }
    return out;
}

void MergeFieldExpansion::ClearAttachments()
{
    AttachmentPaths.clear();
    AttachmentIsPicture.clear();
}

namespace {
// A text value as it goes into a report text, its markers' paths gathered.
QString valueText(const MergeValue &value, bool blankAfter, QStringList &paths, QList<bool> &isPicture)
{
    const MergeValue::Attachments attachments{paths, isPicture};
    return value.ReportText(blankAfter, &attachments);
}
} // namespace

QByteArray MergeFieldExpansion::ExpandedValue(const SurveyResponse &view, int index, int response, qint32 type,
                                              bool blankAfter, QStringList &paths, QList<bool> &isPicture)
{
    if (index < 0)
        return QByteArray();
    const MergeValue value =
        MergeFieldValues::FormatMergeValue(view, MergeFieldValues::ResponseFieldIndex(index, type, response));
    if (value.IsRtf())
        return value.rtf();
    if (value.IsEmpty())
        return QByteArray();
    QByteArray rtf = MergeValue::FromText(valueText(value, blankAfter, paths, isPicture)).ToRtf();
    // The value's \uN escapes carry one fallback character; the text around
    // may have the reader skip more (\ucN) and so eat the value's own.
    if (rtf.contains("\\u"))
        rtf.insert(1, "\\uc1 ");
    return rtf;
}
