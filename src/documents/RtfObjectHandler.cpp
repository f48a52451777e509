/*
 * Sizes and paints the object characters of a rich text for Qt's layout. Install registers one
 * handler per document, which the document owns; the layout then calls intrinsicSize to place each
 * object and drawObject to paint it in the rectangle it got. Both find the object's item from its
 * text format and do nothing for a format without one. PNG and JPEG pictures are decoded once and
 * kept by their bytes in a cache the two calls share, so a repaint does not decode them again.
 */
#include "RtfObjectHandler.h"

#include "RtfTextDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextDocument>

namespace {
const QColor kFieldGround(0xE4, 0xE4, 0xE4);

// The run's font: properties the character format leaves unset come from the document's default
// font, or from Qt's default font when there is no document.
QFont fontOf(const QTextFormat &format, QTextDocument *doc)
{
    QFont font = doc ? doc->defaultFont() : QFont();
    return format.toCharFormat().font().resolve(font);
}

// A picture's size on screen in document pixels (15 twips each).
QSizeF pictureSize(const RtfPicture &p, const QImage &image)
{
    // Goal sizes are in twips and scales in percent: a goal width of 1440 at scale 100 gives 1440
    // / 15 = 96 pixels.
    if (p.goalWidth > 0 && p.goalHeight > 0)
        return QSizeF(p.goalWidth * p.scaleX / 100.0 / 15.0, p.goalHeight * p.scaleY / 100.0 / 15.0);
    // Without goal sizes, the decoded image's own pixels are scaled; with neither, a 64-pixel
    // square leaves room for the placeholder.
    if (!image.isNull())
        return QSizeF(image.width() * p.scaleX / 100.0, image.height() * p.scaleY / 100.0);
    return QSizeF(64, 64);
}
} // namespace

void RtfObjectHandler::Install(QTextDocument *document)
{
    document->documentLayout()->registerHandler(RtfTextDocument::ObjectType, new RtfObjectHandler(document));
}

QImage RtfObjectHandler::image(const QByteArray &data)
{
    if (data.isEmpty())
        return QImage();
    auto it = m_images.constFind(data);
    if (it != m_images.constEnd())
        return *it;
    // With more than 64 images held, the whole cache is dropped rather than one entry, and it
    // refills as pictures are drawn again.
    if (m_images.size() > 64)
        m_images.clear();
    QImage decoded = QImage::fromData(data);
    m_images.insert(data, decoded);
    return decoded;
}

QSizeF RtfObjectHandler::intrinsicSize(QTextDocument *doc, int, const QTextFormat &format)
{
    const auto item = RtfTextDocument::Item(format);
    if (!item)
        return QSizeF();
    const QFontMetricsF metrics(fontOf(format, doc));
    switch (item->kind) {
    case RtfInline::Picture: {
        const RtfPicture &p = item->Object().picture;
        const bool decodable = p.format == RtfPicture::Png || p.format == RtfPicture::Jpeg;
        return pictureSize(p, decodable ? image(p.data) : QImage());
    }
    case RtfInline::CheckBox:
        // A square as tall as the text's ascent, two pixels wider, standing on the baseline.
        return QSizeF(metrics.ascent() + 2, metrics.ascent());
    case RtfInline::Field:
    case RtfInline::Raw:
    case RtfInline::Text:
        // The object sits on the baseline: its height is the ascent, so the
        // text drawn in it lines up with its neighbours.
        if (item->kind == RtfInline::Text || item->text.isEmpty())
            return QSizeF(item->kind == RtfInline::Field ? 2 : 0, metrics.ascent());
        return QSizeF(metrics.horizontalAdvance(item->text), metrics.ascent());
    }
    return QSizeF();
}

void RtfObjectHandler::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int,
                                  const QTextFormat &format)
{
    const auto item = RtfTextDocument::Item(format);
    if (!item)
        return;
    const QTextCharFormat chr = format.toCharFormat();
    const QFont font = fontOf(format, doc);
    painter->save();
    switch (item->kind) {
    case RtfInline::Picture: {
        const RtfPicture &p = item->Object().picture;
        const QImage img = (p.format == RtfPicture::Png || p.format == RtfPicture::Jpeg) ? image(p.data) : QImage();
        if (!img.isNull()) {
            painter->drawImage(rect, img);
        } else {
            painter->setPen(Qt::gray);
            painter->drawRect(rect.adjusted(0, 0, -1, -1));
            painter->drawLine(rect.topLeft(), rect.bottomRight());
            painter->drawLine(rect.bottomLeft(), rect.topRight());
        }
        break;
    }
    case RtfInline::CheckBox: {
        // Inset by one pixel so that the frame's pen stays inside the object's rectangle.
        const QRectF box = rect.adjusted(1, 1, -1, -1);
        painter->setPen(chr.hasProperty(QTextFormat::ForegroundBrush) ? chr.foreground().color() : Qt::black);
        painter->drawRect(box);
        if (item->Object().box.Checked()) {
            painter->drawLine(box.topLeft(), box.bottomRight());
            painter->drawLine(box.bottomLeft(), box.topRight());
        }
        break;
    }
    case RtfInline::Field:
        painter->fillRect(rect, kFieldGround);
        [[fallthrough]];
    case RtfInline::Raw:
        if (!item->text.isEmpty()) {
            painter->setFont(font);
            if (chr.hasProperty(QTextFormat::ForegroundBrush))
                painter->setPen(chr.foreground().color());
            // Drawn from the rectangle's bottom, which is the baseline, since the object is only
            // as tall as the ascent.
            painter->drawText(QPointF(rect.left(), rect.bottom()), item->text);
        }
        break;
    case RtfInline::Text:
        break;
    }
    painter->restore();
}
