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
    MergeFieldValues::ReplaceMergeFields(out, [&](const QString &name, bool blankAfter) {
        return ExpandedValue(view, MergeFieldValues::MatchMergeFieldName(name), response, type, blankAfter,
                             AttachmentPaths, AttachmentIsPicture);
    });
    return out;
}

void MergeFieldExpansion::ClearAttachments()
{
    AttachmentPaths.clear();
    AttachmentIsPicture.clear();
}

QByteArray MergeFieldExpansion::ExpandedValue(const SurveyResponse &view, int index, int response, qint32 type,
                                              bool blankAfter, QStringList &paths, QList<bool> &isPicture)
{
    if (index < 0)
        return QByteArray();
    const MergeValue value =
        MergeFieldValues::FormatMergeValue(view, MergeFieldValues::ResponseFieldIndex(index, type, response));
    const MergeValue::Attachments attachments{paths, isPicture};
    return value.ReportRtf(blankAfter, &attachments);
}
