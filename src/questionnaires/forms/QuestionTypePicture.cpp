/*
 * Paints a sketch of a question type's handheld screen into a fixed-size pixmap. It draws a title
 * bar, a question-text line, the type's responses as option buttons and then the answer fields
 * named through merge-field lookup. Drawing runs top to bottom with one y cursor, and each section
 * stops before it reaches the bottom edge. The list position is mapped to a type code by
 * QuestionTypeCodeAt, and that code selects the responses and fields.
 */
#include "QuestionTypePicture.h"

#include "questionnaires/QuestionTypes.h"

#include <QPainter>
#include <QStringList>

namespace {
// Face fills the background and also the spin-control arrows.
const QColor Face(212, 208, 200);
const QColor Title(10, 36, 106);

// An 11-pixel circle, with a 5-pixel dot when checked; the text starts 16 pixels to its right.
void drawRadio(QPainter &p, int x, int y, const QString &text, bool checked)
{
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawEllipse(x, y, 11, 11);
    if (checked) {
        p.setBrush(Qt::black);
        p.drawEllipse(x + 3, y + 3, 5, 5);
    }
    p.drawText(QRect(x + 16, y - 2, 200, 16), Qt::AlignLeft | Qt::AlignVCenter, text);
}

// The label takes a 14-pixel row, and the box starts one pixel below it with height h.
void drawEdit(QPainter &p, int x, int y, int w, int h, const QString &label)
{
    p.setPen(Qt::black);
    p.drawText(QRect(x, y, w, 14), Qt::AlignLeft | Qt::AlignVCenter, label);
    p.setBrush(Qt::white);
    p.setPen(Qt::darkGray);
    p.drawRect(x, y + 15, w, h);
}
} // namespace

QPixmap QuestionTypePicture::Draw(int position)
{
    QPixmap picture(Width, Height);
    picture.fill(Face);
    // Out-of-range positions return just the background-filled picture, with no border.
    if (position < 0 || position >= QuestionTypeComboCount)
        return picture;
    const qint32 code = QuestionTypeCodeAt(position);

    QPainter p(&picture);
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    // Title bar with the type's name, as the handheld's question page shows it.
    p.fillRect(0, 0, Width, 34, Title);
    p.setPen(Qt::white);
    p.drawText(QRect(4, 0, Width - 8, 34), Qt::AlignVCenter | Qt::TextWordWrap, QuestionTypeName(code));
    p.setPen(Qt::black);
    p.drawText(QRect(6, 38, Width - 12, 16), Qt::AlignLeft, QStringLiteral("Question text"));

    int y = 60;
    // The responses as option buttons; "*" stands for the choice texts.
    int choice = 0;
    const int responses = ResponseCount(code);
    // Stops once y comes within 20 pixels of the bottom. "General" responses take no row. Each "*"
    // becomes "Choice 1", "Choice 2" and so on, and only response 0 is drawn checked.
    for (int r = 0; r < responses && y < Height - 20; ++r) {
        QString name = ResponseName(code, r);
        if (name == QLatin1String("General"))
            continue;
        if (name == QLatin1String("*"))
            name = QStringLiteral("Choice %1").arg(++choice);
        drawRadio(p, 10, y, name, r == 0);
        y += 18;
    }
    // The answer fields of the type, by their merge-field names.
    const auto &fields = QuestionTypeFields[size_t(code - 1)];
    const int fieldCount = fields[0];
    QStringList names;
    for (int f = 1; f <= fieldCount && f < int(fields.size()); ++f) {
        QString name;
        if (LookupMergeField(fields[size_t(f)], name) && name != QLatin1String("-"))
            names.append(name);
    }
    if (code == 5) {
        // Numerical spin control.
        p.setBrush(Qt::white);
        p.setPen(Qt::darkGray);
        p.drawRect(10, y + 4, 80, 20);
        p.setBrush(Face);
        p.drawRect(90, y + 4, 16, 10);
        p.drawRect(90, y + 14, 16, 10);
        y += 32;
        // The spin control already stands for the number, so that field gets no box of its own.
        names.removeAll(QStringLiteral("Number"));
    }
    // More than two fields are drawn as three tabs with one labelled row per field, stopping near
    // the bottom.
    if (names.size() > 2) {
        // Repeated groups (tanks, wells, buildings): tabs with one field per row.
        p.setPen(Qt::darkGray);
        p.setBrush(Qt::white);
        for (int t = 0; t < 3; ++t)
            p.drawRect(10 + t * 40, y, 38, 16);
        p.setPen(Qt::black);
        for (int t = 0; t < 3; ++t)
            p.drawText(QRect(10 + t * 40, y, 38, 16), Qt::AlignCenter, QString::number(t + 1));
        y += 20;
        for (const QString &name : std::as_const(names)) {
            if (y > Height - 22)
                break;
            p.setPen(Qt::black);
            p.drawText(QRect(10, y, 100, 16), Qt::AlignLeft | Qt::AlignVCenter, name);
            p.setPen(Qt::darkGray);
            p.setBrush(Qt::white);
            p.drawRect(112, y, Width - 124, 16);
            y += 20;
        }
    } else {
        for (const QString &name : std::as_const(names)) {
            // A single field fills what is left minus 30 pixels, with at least 24. For example, at
            // y = 96 the box is 268 - 96 - 30 = 142 high. With two fields each box is 24 high.
            const int h = qMax(24, Height - y - 30);
            if (h < 20)
                break;
            drawEdit(p, 10, y, Width - 20, names.size() > 1 ? 24 : h, name);
            y += (names.size() > 1 ? 24 : h) + 20;
        }
    }
    // A one-pixel grey border frames the whole picture.
    p.setPen(Qt::gray);
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, Width - 1, Height - 1);
    return picture;
}
