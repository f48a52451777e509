/*
 * Reads documents back through LibreOffice conversion, either as plain text or as paragraphs with
 * resolved style display names. Texts converts all paths in one converter call with the text
 * filter and decodes the results as UTF-8. Paragraphs converts to flat OpenDocument and hands each
 * result to ParseFlatOdt. ParseFlatOdt reads the XML in one streaming pass, collecting styles and
 * paragraph text, then maps each paragraph's raw style name to a display name. The single-path
 * forms take the first entry of the list forms, and TextsInStyle filters a parsed list.
 */
#include "LibreOfficeReader.h"

#include "documents/LibreOfficeConverter.h"
#include "documents/WordEngineError.h"

#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

const QString OfficeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString StyleNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString TextNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString DrawNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:drawing:1.0");

// OpenDocument writes characters not allowed in names as "_xx_" (hex).
QString decodeStyleName(const QString &name)
{
    // Example: in "Phase_20_1_20_ESA" each "_20_" becomes the character with code 0x20, a space,
    // giving "Phase 1 ESA". Text between and after matches is copied unchanged.
    static const QRegularExpression escaped(QStringLiteral("_([0-9A-Fa-f]{2})_"));
    QString result;
    qsizetype last = 0;
    auto it = escaped.globalMatch(name);
    while (it.hasNext()) {
        const auto match = it.next();
        result += name.mid(last, match.capturedStart() - last);
        result += QChar(match.captured(1).toInt(nullptr, 16));
        last = match.capturedEnd();
    }
    return result + name.mid(last);
}

// Holds only what resolution needs: the display-name attribute and the parent style name. Either
// is empty when the attribute is absent.
struct StyleInfo {
    QString displayName;
    QString parent;
};

} // namespace

bool LibreOfficeReader::Available()
{
    return LibreOfficeConverter::IsAvailable();
}

LibreOfficeConverter &LibreOfficeReader::Converter()
{
    // A function-local static is created on first use and shared by every caller in the process.
    static LibreOfficeConverter converter;
    return converter;
}

QString LibreOfficeReader::Text(const QString &path)
{
    return Texts(QStringList{path}).constFirst();
}

QStringList LibreOfficeReader::Texts(const QStringList &paths)
{
    QStringList texts;
    for (QByteArray bytes : Converter().Convert(paths, LibreOfficeConverter::TextFilter())) {
        // A leading UTF-8 byte order mark is stripped so texts compare equal to plain strings.
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        texts << QString::fromUtf8(bytes);
    }
    return texts;
}

QList<LibreOfficeReader::Paragraph> LibreOfficeReader::Paragraphs(const QString &path)
{
    return Paragraphs(QStringList{path}).constFirst();
}

QList<QList<LibreOfficeReader::Paragraph>> LibreOfficeReader::Paragraphs(const QStringList &paths)
{
    QList<QList<Paragraph>> result;
    for (const QByteArray &xml : Converter().Convert(paths, QStringLiteral("fodt")))
        result << ParseFlatOdt(xml);
    return result;
}

QList<LibreOfficeReader::Paragraph> LibreOfficeReader::ParseFlatOdt(const QByteArray &xml)
{
    // Common and automatic styles are kept apart because resolution looks in the automatic map
    // only to find a parent. Display names are taken from the common map alone.
    QHash<QString, StyleInfo> commonStyles;
    QHash<QString, StyleInfo> automaticStyles;
    QList<Paragraph> paragraphs;
    // These raw names are parallel to paragraphs by index and are resolved after the loop, once
    // every style has been seen.
    QList<QString> rawStyles;
    QList<qsizetype> open; // indexes of the paragraphs being read, innermost last
    bool inAutomatic = false;
    bool inBody = false;
    int skipDepth = 0; // inside notes and annotations, whose text is not the paragraph's
    int frames = 0;    // draw:frame elements open around the reader

    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const auto ns = reader.namespaceUri();
            const auto name = reader.name();
            // While skipping, each nested start raises the depth and each end lowers it. The
            // skipped element's own end returns the depth to zero, so nothing inside reaches a
            // paragraph.
            if (skipDepth > 0) {
                ++skipDepth;
                continue;
            }
            if (ns == OfficeNs && name == QLatin1String("automatic-styles")) {
                inAutomatic = true;
            } else if (ns == OfficeNs && name == QLatin1String("body")) {
                inBody = true;
            } else if (ns == StyleNs && name == QLatin1String("style")) {
                const auto attributes = reader.attributes();
                // Only paragraph-family styles are recorded; text, graphic and other families are
                // ignored.
                if (attributes.value(StyleNs, QStringLiteral("family")) != QLatin1String("paragraph"))
                    continue;
                const QString styleName = attributes.value(StyleNs, QStringLiteral("name")).toString();
                StyleInfo info;
                info.displayName = attributes.value(StyleNs, QStringLiteral("display-name")).toString();
                info.parent = attributes.value(StyleNs, QStringLiteral("parent-style-name")).toString();
                (inAutomatic ? automaticStyles : commonStyles).insert(styleName, info);
            } else if (inBody && (ns == OfficeNs && name == QLatin1String("annotation"))) {
                // Annotations, notes and tracked changes are skipped whole, including any
                // paragraphs inside them, so they add neither paragraphs nor text.
                skipDepth = 1;
            } else if (inBody && ns == TextNs && (name == QLatin1String("note") || name == QLatin1String("tracked-changes"))) {
                skipDepth = 1;
            } else if (inBody && ns == DrawNs && name == QLatin1String("frame")) {
                ++frames;
            } else if (inBody && ns == TextNs && (name == QLatin1String("p") || name == QLatin1String("h"))) {
                Paragraph paragraph;
                // Both text:p and text:h become paragraphs. inFrame is fixed here from the frame
                // depth at the paragraph's start.
                paragraph.heading = name == QLatin1String("h");
                paragraph.inFrame = frames > 0;
                paragraphs << paragraph;
                rawStyles << reader.attributes().value(TextNs, QStringLiteral("style-name")).toString();
                // The innermost paragraph receives text. A paragraph inside a frame inside another
                // paragraph collects text until it ends, and then the outer paragraph resumes.
                open << paragraphs.size() - 1;
            } else if (!open.isEmpty() && ns == TextNs) {
                QString &text = paragraphs[open.last()].text;
                if (name == QLatin1String("s")) {
                    // A missing or unreadable c attribute gives 0 and still counts as one space;
                    // c="3" gives three spaces.
                    const int count = reader.attributes().value(TextNs, QStringLiteral("c")).toInt();
                    text += QString(qMax(1, count), QLatin1Char(' '));
                } else if (name == QLatin1String("tab")) {
                    text += QLatin1Char('\t');
                } else if (name == QLatin1String("line-break")) {
                    text += QLatin1Char('\n');
                }
            }
        } else if (reader.isEndElement()) {
            if (skipDepth > 0) {
                --skipDepth;
                continue;
            }
            const auto ns = reader.namespaceUri();
            const auto name = reader.name();
            // The frames > 0 check keeps an unmatched frame end from driving the depth negative. A
            // paragraph end closes only the innermost open paragraph.
            if (ns == OfficeNs && name == QLatin1String("automatic-styles"))
                inAutomatic = false;
            else if (ns == DrawNs && name == QLatin1String("frame") && frames > 0)
                --frames;
            else if (ns == TextNs && (name == QLatin1String("p") || name == QLatin1String("h")) && !open.isEmpty())
                open.removeLast();
        } else if (reader.isCharacters() && skipDepth == 0 && !open.isEmpty()) {
            // Character data, including whitespace between child elements, goes only to the
            // innermost open paragraph. Text outside any paragraph is dropped.
            paragraphs[open.last()].text += reader.text();
        }
    }
    // A malformed document throws here instead of returning the paragraphs read so far.
    if (reader.hasError())
        throw WordEngineError(QStringLiteral("The flat OpenDocument text cannot be read: %1").arg(reader.errorString()));

    // Example: raw "P1" is automatic with parent "Phase_20_1_20_ESA", whose display name "Phase 1
    // ESA" is returned. No style, or an automatic style without a parent, resolves to "Standard".
    // A name without a display name falls back to its decoded form.
    const auto displayName = [&](const QString &styleName) {
        QString named = styleName;
        // Automatic styles only add direct formatting to a named one.
        if (automaticStyles.contains(named))
            named = automaticStyles.value(named).parent;
        if (named.isEmpty())
            named = QStringLiteral("Standard");
        const StyleInfo info = commonStyles.value(named);
        return info.displayName.isEmpty() ? decodeStyleName(named) : info.displayName;
    };
    for (qsizetype i = 0; i < paragraphs.size(); ++i)
        paragraphs[i].style = displayName(rawStyles[i]);
    return paragraphs;
}

QStringList LibreOfficeReader::TextsInStyle(const QList<Paragraph> &paragraphs, const QString &style)
{
    QStringList texts;
    for (const Paragraph &paragraph : paragraphs) {
        // This is an exact, case-sensitive comparison with the resolved display name.
        if (paragraph.style == style)
            texts << paragraph.text;
    }
    return texts;
}
