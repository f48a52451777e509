#pragma once

#include "projects/ResponseClass.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class WordEngine;

// The merge fields of report texts filled with a response's values, and the
// attachments the values name. Kept apart from the run of a survey so the
// filling of one text can be used (and tried) without a report to write.
class MergeFieldExpansion
{
public:
    // The report text with every merge field replaced by the view's value.
    // `response` is the response number (answer code) the text was chosen
    // by: for the multiple-choice types (3, 12, 13) a field reads the
    // strings of that response (index + 10 + response). Text values go in
    // as escaped text; the picture and file markers are cut out of them into
    // the attachment lists below, which are refilled. The engine is not
    // used; it is taken for the callers' symmetry.
    QByteArray ExpandMergeFields(const SurveyResponse &view, const QString &text, int response, qint32 type,
                                 WordEngine *engine = nullptr);
    // The attachments of the text last expanded: a path, and true for a
    // picture, false for a file.
    const QStringList &ExpandedAttachmentPaths() const { return AttachmentPaths; }
    const QList<bool> &ExpandedAttachmentIsPicture() const { return AttachmentIsPicture; }
    // Forgets the attachments of the text last expanded.
    void ClearAttachments();
    // The value of one field as it goes into the text: the same rules as
    // above, attachments appended to `paths` and `isPicture`.
    static QByteArray ExpandedValue(const SurveyResponse &view, int index, int response, qint32 type, bool blankAfter,
                                    QStringList &paths, QList<bool> &isPicture);

private:
    QStringList AttachmentPaths;
    QList<bool> AttachmentIsPicture;
};
