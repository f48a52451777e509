#pragma once

#include "RtfDocument.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Merge fields of the report texts. A stored field is one group:
//   {\field{\*\fldinst{MERGEFIELD Name }}#\'abName\'bb}
// the name in double quotes when it holds a blank, the marker "#" and the
// display text directly in the group (no \fldrslt), no line break inside.
class MergeField
{
public:
    // The display text the question editor gives a field: «Name».
    static QString DisplayText(const QString &name);
    // "MERGEFIELD Name " or "MERGEFIELD \"Two Words\" ".
    static QString Instruction(const QString &name);
    // A field item in the stored form, ready to go into a paragraph.
    static RtfInline Make(const QString &name, const QString &displayText, const RtfCharFormat &format = {});
    static RtfInline Make(const QString &name) { return Make(name, DisplayText(name)); }
    // The group's RTF exactly as it is stored.
    static QByteArray StoredForm(const QString &name, const QString &displayText);
    static QByteArray StoredForm(const QString &name) { return StoredForm(name, DisplayText(name)); }

    // The names of the merge fields of an RTF text, in order; nullopt when
    // the text cannot be read.
    static std::optional<QStringList> List(QByteArrayView rtf, QString *error = nullptr);
    // The text with every merge field's display text set to the value the
    // callback gives for its name (a rich-text editor's mail merge). Values
    // are text: whatever they hold, they cannot add groups or fields.
    static std::optional<QByteArray> Fill(QByteArrayView rtf, const std::function<QString(const QString &)> &value,
                                          QString *error = nullptr);
};
