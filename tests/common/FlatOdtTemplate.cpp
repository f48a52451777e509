/*
 * Builds flat OpenDocument test templates as raw XML and writes them next to LibreOffice's RTF
 * conversion of them. Build concatenates a fixed prolog with namespaces and common styles, an
 * optional automatic-style block, then one text:p per paragraph in the given order. WriteWithRtf
 * saves those bytes and converts the saved file through the converter that LibreOfficeReader
 * shares.
 */
#include "FlatOdtTemplate.h"

#include "LibreOfficeReader.h"
#include "documents/LibreOfficeConverter.h"

#include <QFile>

QByteArray FlatOdtTemplate::Build(const QList<Paragraph> &paragraphs, bool withSpacedHeading)
{
    QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
  xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
  xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
  xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
  office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:styles>
  <style:style style:name="Standard" style:family="paragraph"/>
  <style:style style:name="Phase_20_1_20_ESA" style:display-name="Phase 1 ESA" style:family="paragraph" style:parent-style-name="Standard">
   <style:text-properties fo:font-weight="bold" fo:font-size="14pt"/>
  </style:style>
 </office:styles>
)";
    // The automatic styles sit between office:styles and office:body. A paragraph may name P1 only
    // when this flag is set.
    if (withSpacedHeading)
        xml += R"( <office:automatic-styles>
  <style:style style:name="P1" style:family="paragraph" style:parent-style-name="Phase_20_1_20_ESA">
   <style:paragraph-properties fo:margin-top="0.2in"/>
  </style:style>
 </office:automatic-styles>
)";
    xml += " <office:body>\n  <office:text>\n";
    for (const Paragraph &paragraph : paragraphs)
        xml += "   <text:p text:style-name=\"" + paragraph.style + "\">" + paragraph.xml + "</text:p>\n";
    xml += "  </office:text>\n </office:body>\n</office:document>\n";
    return xml;
}

bool FlatOdtTemplate::WriteWithRtf(const QByteArray &fodt, const QString &fodtPath, const QString &rtfPath)
{
    QFile source(fodtPath);
    if (!source.open(QIODevice::WriteOnly))
        return false;
    source.write(fodt);
    source.close();
    // The source was closed first, so its bytes are on disk before the converter reads the file by
    // path.
    const QByteArray rtf = LibreOfficeReader::Converter().ToRtf(fodtPath);
    QFile target(rtfPath);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    target.write(rtf);
    return true;
}
