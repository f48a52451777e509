/*
 * Builds merge fields in their stored RTF form and works on whole RTF texts that hold them. Make
 * puts Instruction's text and a display text into a field item, and StoredForm writes that item to
 * bytes through RtfWriter::WriteInline. List and Fill parse the text leniently with RtfReader.
 * List then reads the field names, and Fill replaces each display text and writes the document
 * back.
 */
#include "MergeField.h"

#include "RtfEmitter.h"
#include "RtfReader.h"
#include "RtfWriter.h"

QString MergeField::DisplayText(const QString &name)
{
    return QChar(0xAB) + name + QChar(0xBB);
}

QString MergeField::Instruction(const QString &name)
{
    // A name with a blank is quoted so that the whole name stays one argument: "Due Date" gives
    // MERGEFIELD "Due Date" followed by one space.
    if (name.contains(u' '))
        return QStringLiteral("MERGEFIELD \"") + name + QStringLiteral("\" ");
    return QStringLiteral("MERGEFIELD ") + name + u' ';
}

RtfInline MergeField::Make(const QString &name, const QString &displayText, const RtfCharFormat &format)
{
    RtfInline f;
    f.kind = RtfInline::Field;
    f.format = format;
    f.Object().instruction = Instruction(name);
    // The marker form puts "#" and the display text directly in the group, with no \fldrslt.
    f.Object().markerForm = true;
    f.Object().marker = QStringLiteral("#");
    f.text = displayText;
    return f;
}

QByteArray MergeField::StoredForm(const QString &name, const QString &displayText)
{
    QByteArray out;
    RtfEmitter e(&out);
    RtfWriter::WriteInline(e, Make(name, displayText));
    return out;
}

std::optional<QStringList> MergeField::List(QByteArrayView rtf, QString *error)
{
    RtfReaderOptions options;
    options.lenient = true;
    const auto doc = RtfReader::Parse(rtf, error, options);
    if (!doc)
        return std::nullopt;
    return doc->MergeFieldNames();
}

std::optional<QByteArray> MergeField::Fill(QByteArrayView rtf, const std::function<QString(const QString &)> &value,
                                           QString *error)
{
    RtfReaderOptions options;
    options.lenient = true;
    auto doc = RtfReader::Parse(rtf, error, options);
    if (!doc)
        return std::nullopt;
    doc->FillMergeFields(value);
    return RtfWriter::Write(*doc);
}
