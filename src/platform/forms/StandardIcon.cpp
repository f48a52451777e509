#include "StandardIcon.h"

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QHash>
#include <QIconEngine>
#include <QMutex>
#include <QPainter>
#include <QProxyStyle>
#include <algorithm>
#include <array>
#include <cmath>

namespace {
// The generic desktop's icon theme, which holds programs' own icons and none
// of the style's pictures. The style looks there first all the same, a
// search of every folder of the theme that costs milliseconds per picture
// and finds nothing.
bool onlyFallbackTheme()
{
    return QIcon::themeName() == QLatin1String("hicolor");
}

// The style under any proxies, which may hand out these very icons.
QStyle *ownStyle()
{
    QStyle *style = QApplication::style();
    while (auto *proxy = qobject_cast<QProxyStyle *>(style))
        style = proxy->baseStyle();
    return style;
}

QIcon styleIcon(QStyle::StandardPixmap which)
{
    const bool skipTheme = onlyFallbackTheme() && QGuiApplication::desktopSettingsAware();
    if (skipTheme)
        QGuiApplication::setDesktopSettingsAware(false);
    QIcon icon = ownStyle()->standardIcon(which);
    if (skipTheme)
        QGuiApplication::setDesktopSettingsAware(true);
    return icon;
}

// The style's icons, one per picture, made on first use.
const QIcon &made(QStyle::StandardPixmap which)
{
    static QHash<int, QIcon> icons;
    auto it = icons.find(int(which));
    if (it == icons.end())
        it = icons.insert(int(which), styleIcon(which));
    return *it;
}

// Pictures the Fusion style takes from Qt's own square files, most drawn at
// 16, 32 and 128 pixels, a few at 16 only. The style decodes every size
// when asked for the icon, the 128-pixel one costing the most though a
// toolbar only ever shows the smaller ones; here only the size a drawing
// needs is decoded. Each stands for both states: the style's folder picture,
// which has an open form, and its apply button, not square, stay its own.
constexpr int maxFiles = 3;
struct StyleFile {
    QStyle::StandardPixmap which;
    const char *name;
    std::array<int, maxFiles> sizes; // ascending; 0 ends the list
};
constexpr std::array<int, maxFiles> threeSizes = {16, 32, 128};
constexpr std::array<int, maxFiles> smallOnly = {16, 0, 0};
constexpr StyleFile styleFiles[] = {
    {QStyle::SP_FileDialogContentsView, "filecontents", threeSizes},
    {QStyle::SP_FileDialogNewFolder, "newdirectory", threeSizes},
    {QStyle::SP_FileDialogDetailedView, "viewdetailed", threeSizes},
    {QStyle::SP_FileDialogInfoView, "fileinfo", threeSizes},
    {QStyle::SP_ArrowDown, "down", threeSizes},
    {QStyle::SP_ArrowUp, "up", threeSizes},
    {QStyle::SP_ArrowRight, "right", threeSizes},
    {QStyle::SP_DialogHelpButton, "standardbutton-help", threeSizes},
    {QStyle::SP_DialogOpenButton, "standardbutton-open", threeSizes},
    {QStyle::SP_DialogCloseButton, "standardbutton-close", threeSizes},
    {QStyle::SP_DialogSaveButton, "standardbutton-save", threeSizes},
    {QStyle::SP_FileIcon, "file", threeSizes},
    {QStyle::SP_TrashIcon, "trash", threeSizes},
    {QStyle::SP_DirOpenIcon, "diropen", smallOnly},
    {QStyle::SP_DirClosedIcon, "dirclosed", smallOnly},
    {QStyle::SP_DriveFDIcon, "floppy", smallOnly},
};

// The files of a picture, or none when the style's icon must be asked for:
// another style, or an icon theme that may supply its own picture.
const StyleFile *styleFile(QStyle::StandardPixmap which)
{
    if (!(QIcon::themeName().isEmpty() || onlyFallbackTheme())
        || ownStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        return nullptr;
    for (const StyleFile &file : styleFiles) {
        if (file.which == which)
            return &file;
    }
    return nullptr;
}

QString filePath(const char *stem, int size)
{
    return QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png").arg(QLatin1String(stem)).arg(size);
}

// Which of the file's sizes the style's own icon would draw from at this
// size: the smallest covering the area asked for, else the largest.
size_t fileIndex(const StyleFile &file, const QSize &size)
{
    const double wanted = double(size.width()) * double(size.height());
    size_t pick = 0;
    for (size_t i = 0; i < file.sizes.size() && file.sizes[i] > 0; ++i) {
        pick = i;
        if (double(file.sizes[i]) * double(file.sizes[i]) >= wanted)
            break;
    }
    return pick;
}

// Null when the file cannot be read or is not the size its name says.
QImage readFile(const StyleFile &file, int side)
{
    // Read as PNG outright: guessing the format would first load every
    // image plugin Qt has to ask each whether it is theirs.
    QImageReader reader(filePath(file.name, side), QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    QImage image;
    if (!reader.read(&image) || image.size() != QSize(side, side))
        return QImage();
    return image;
}

// The size an icon holding only this file draws it at when asked for
// `size`: its own, or scaled down to fit.
QSize drawnSize(int side, const QSize &size)
{
    QSize drawn(side, side);
    if (drawn.width() > size.width() || drawn.height() > size.height())
        drawn.scale(size, Qt::KeepAspectRatio);
    return drawn;
}

QString drawnKey(const QString &path, const QSize &size)
{
    return path + QStringLiteral("@%1x%2").arg(size.width()).arg(size.height());
}

// Files read ahead on another thread, each taken by its first drawing; and
// the same pictures made ready to draw at the size read ahead for: in the
// pixel format a picture takes on screen, scaled as an icon would scale it
// at its first drawing.
struct ReadAheadFiles {
    QMutex mutex;
    QHash<QString, QImage> images;
    QHash<QString, QImage> drawn;
};
ReadAheadFiles &readAhead()
{
    static ReadAheadFiles files;
    return files;
}

class LazyStandardIconEngine : public QIconEngine
{
public:
    explicit LazyStandardIconEngine(QStyle::StandardPixmap which) : m_which(which) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatio() : qreal(1);
        forSize(rect.size() * scale).paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return forSize(size).pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal) override
    {
        // The size asked for is already in device pixels.
        return forSize(size).pixmap(size, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return forSize(size).actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        const StyleFile *file = styleFile(m_which);
        if (!file)
            return made(m_which).availableSizes(mode, state);
        // The files stand for the normal picture only; the others are made from it.
        QList<QSize> sizes;
        if (mode != QIcon::Normal || state != QIcon::Off)
            return sizes;
        for (int side : file->sizes) {
            if (side > 0)
                sizes << QSize(side, side);
        }
        return sizes;
    }
    QIconEngine *clone() const override { return new LazyStandardIconEngine(m_which); }
    QString key() const override { return QStringLiteral("LazyStandardIconEngine"); }
    // Never null: every style has a picture (or an empty one) for each name,
    // and asking would decode it.
    bool isNull() override { return false; }

private:
    // An icon holding only the file the style's own icon would draw from at
    // this size: the smallest covering the area asked for, else the largest.
    // Drawing from it gives the same pixels, scaled and greyed alike.
    const QIcon &forSize(const QSize &size)
    {
        const StyleFile *file = styleFile(m_which);
        if (!file)
            return made(m_which);
        const size_t pick = fileIndex(*file, size);
        const int side = file->sizes[pick];
        if (const QIcon *ready = readyToDraw(*file, side, size))
            return *ready;
        QIcon &icon = pictureIcons()[pick];
        if (icon.isNull()) {
            QImage image;
            {
                ReadAheadFiles &ahead = readAhead();
                const QMutexLocker lock(&ahead.mutex);
                image = ahead.images.take(filePath(file->name, side));
            }
            if (image.isNull())
                image = readFile(*file, side);
            if (image.isNull())
                return made(m_which);
            icon.addPixmap(QPixmap::fromImage(std::move(image)));
        }
        return icon;
    }
    // An icon holding only the picture as drawn at this size, when it was
    // made ready on the thread that read it ahead: its first drawing then
    // neither converts nor scales it. Kept for the program's life.
    const QIcon *readyToDraw(const StyleFile &file, int side, const QSize &size)
    {
        static QHash<QString, QIcon> icons;
        const QString key = drawnKey(filePath(file.name, side), size);
        const auto found = icons.constFind(key);
        if (found != icons.cend())
            return &*found;
        QImage image;
        {
            ReadAheadFiles &ahead = readAhead();
            const QMutexLocker lock(&ahead.mutex);
            image = ahead.drawn.take(key);
        }
        if (image.isNull())
            return nullptr;
        QIcon icon;
        icon.addPixmap(QPixmap::fromImage(std::move(image)));
        return &*icons.insert(key, icon);
    }
    // Shared by every icon of the picture, for the program's life.
    std::array<QIcon, maxFiles> &pictureIcons()
    {
        static QHash<int, std::array<QIcon, maxFiles>> icons;
        return icons[int(m_which)];
    }

    QStyle::StandardPixmap m_which;
};
} // namespace

QIcon StandardIcon::Get(QStyle::StandardPixmap which)
{
    return QIcon(new LazyStandardIconEngine(which));
}

void StandardIcon::ReadAhead(QStyle::StandardPixmap which, const QSize &size)
{
    // The style is not asked here (it belongs to the main thread): a file
    // read for a picture the style then draws another way is never taken.
    const auto file = std::find_if(std::begin(styleFiles), std::end(styleFiles),
                                   [which](const StyleFile &f) { return f.which == which; });
    if (file == std::end(styleFiles))
        return;
    const int side = file->sizes[fileIndex(*file, size)];
    const QString path = filePath(file->name, side);
    const QString key = drawnKey(path, size);
    ReadAheadFiles &ahead = readAhead();
    {
        const QMutexLocker lock(&ahead.mutex);
        if (ahead.images.contains(path) && ahead.drawn.contains(key))
            return;
    }
    QImage image = readFile(*file, side);
    if (image.isNull())
        return;
    // Pictures with transparent parts go to the screen premultiplied, and
    // an icon scales the converted picture; any other is left to the drawing.
    QImage drawn;
    if (image.hasAlphaChannel()) {
        drawn = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QSize target = drawnSize(side, size);
        if (target != drawn.size())
            drawn = drawn.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const QMutexLocker lock(&ahead.mutex);
    if (!ahead.images.contains(path))
        ahead.images.insert(path, std::move(image));
    if (!drawn.isNull() && !ahead.drawn.contains(key))
        ahead.drawn.insert(key, std::move(drawn));
}
