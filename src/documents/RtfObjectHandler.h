#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QTextObjectInterface>

class QTextDocument;

// Lays out and paints the object characters of a rich text: a merge field as
// its display text on a grey ground, a picture as its image (a framed box
// when Qt cannot decode it), a check box as a small box, a kept group as the
// text it shows (mostly nothing).
class RtfObjectHandler : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    explicit RtfObjectHandler(QObject *parent = nullptr) : QObject(parent) {}

    // Registers a handler, owned by the document, with its layout.
    static void Install(QTextDocument *document);

    QSizeF intrinsicSize(QTextDocument *doc, int posInDocument, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int posInDocument,
                    const QTextFormat &format) override;

private:
    QImage image(const QByteArray &data);

    QHash<QByteArray, QImage> m_images;
};
