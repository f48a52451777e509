#include "QtPromptService.h"

#include "DialogRunner.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>

namespace {
QMessageBox::StandardButtons standardButtons(PromptService::Buttons buttons)
{
    switch (buttons) {
    case PromptService::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case PromptService::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case PromptService::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case PromptService::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    case PromptService::Ok:
        break;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon messageIcon(PromptService::Icon icon)
{
    switch (icon) {
    case PromptService::Error:
        return QMessageBox::Critical;
    case PromptService::Question:
        return QMessageBox::Question;
    case PromptService::Exclamation:
        return QMessageBox::Warning;
    case PromptService::Information:
        return QMessageBox::Information;
    case PromptService::NoIcon:
        break;
    }
    return QMessageBox::NoIcon;
}

// What a box answers when it is closed without one of its buttons: never a
// consent.
PromptService::Result closedAnswer(PromptService::Buttons buttons)
{
    switch (buttons) {
    case PromptService::Ok:
        return PromptService::IdOk;
    case PromptService::YesNo:
        return PromptService::IdNo;
    default:
        return PromptService::IdCancel;
    }
}

// The window a box belongs to: the owner itself, or the nearest widget
// among its parents; null for a box of the application's own.
QWidget *ownerWindow(QObject *owner)
{
    for (QObject *o = owner; o; o = o->parent())
        if (auto *widget = qobject_cast<QWidget *>(o))
            return widget;
    return nullptr;
}

// How wide a box must be for the window manager to show its whole caption:
// the text in a bold title font, the frame's icon and buttons beside it; at
// most most of the screen.
int captionWidth(const QWidget &box, const QString &caption)
{
    if (caption.isEmpty())
        return 0;
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int titleBar = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    const int width = QFontMetrics(font).horizontalAdvance(caption) + 4 * qMax(titleBar, 24) + 24;
    const QScreen *screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    return screen ? qMin(width, screen->availableGeometry().width() * 9 / 10) : width;
}

// A message box sizes itself to its text; a caption that carries the meaning
// ("Duplicate Questionnaire Name ...") widens it too.
void fitCaption(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    const int width = captionWidth(box, box.windowTitle());
    if (!grid || width == 0)
        return;
    const QMargins margins = grid->contentsMargins();
    grid->addItem(new QSpacerItem(qMax(0, width - margins.left() - margins.right()), 0, QSizePolicy::Minimum,
                                  QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

QString withoutLeadingDot(const QString &suffix)
{
    QString s = suffix.trimmed();
    while (s.startsWith(QLatin1Char('.')) || s.startsWith(QLatin1Char('*')))
        s.remove(0, 1);
    return s;
}

void prepareFileDialog(QFileDialog &box, const PromptService::FileDialog &dialog)
{
    box.setWindowTitle(dialog.caption);
    if (!dialog.directory.isEmpty())
        box.setDirectory(dialog.directory);
    const QStringList filters = QtPromptService::NameFilters(dialog.filter);
    if (!filters.isEmpty())
        box.setNameFilters(filters);
    box.setDefaultSuffix(withoutLeadingDot(dialog.defaultSuffix));
    if (!dialog.fileName.isEmpty())
        box.selectFile(dialog.fileName);
    if (!dialog.acceptLabel.isEmpty())
        box.setLabelText(QFileDialog::Accept, dialog.acceptLabel);
}

// A picture preview beside the file list: Qt's own dialog, so the preview
// can be placed in its layout.
void addPicturePreview(QFileDialog &box)
{
    box.setOption(QFileDialog::DontUseNativeDialog, true);
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    auto *preview = new QLabel(&box);
    preview->setObjectName(QStringLiteral("PicturePreview"));
    preview->setFixedSize(160, 160);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    grid->addWidget(preview, 1, grid->columnCount(), grid->rowCount() - 1, 1);
    QObject::connect(&box, &QFileDialog::currentChanged, preview, [preview](const QString &path) {
        QImageReader reader(path);
        // Scaled while reading: a large photograph is never decoded in full.
        const QSize size = reader.size();
        if (size.isValid())
            reader.setScaledSize(size.scaled(preview->size(), Qt::KeepAspectRatio));
        const QImage image = reader.read();
        if (image.isNull())
            preview->clear();
        else
            preview->setPixmap(QPixmap::fromImage(image));
    });
}

QString chosenFile(QFileDialog &box)
{
    if (DialogRunner::Exec(box) != QDialog::Accepted)
        return QString();
    return box.selectedFiles().value(0);
}
} // namespace

PromptService::Result QtPromptService::Message(QObject *owner, const QString &text, const QString &caption,
                                               Buttons buttons, Icon icon)
{
    QMessageBox box(messageIcon(icon), caption, text, standardButtons(buttons), ownerWindow(owner));
    fitCaption(box);
    const int code = DialogRunner::Exec(box);
    QAbstractButton *clicked = box.clickedButton();
    const int answer = clicked ? int(box.standardButton(clicked)) : code;
    switch (answer) {
    case QMessageBox::Ok:
        return IdOk;
    case QMessageBox::Cancel:
        return IdCancel;
    case QMessageBox::Yes:
        return IdYes;
    case QMessageBox::No:
        return IdNo;
    case QMessageBox::Retry:
        return IdRetry;
    default:
        return closedAnswer(buttons);
    }
}

std::optional<QString> QtPromptService::Input(QObject *owner, const QString &caption, const QString &prompt,
                                              const QString &value)
{
    QInputDialog box(ownerWindow(owner));
    box.setInputMode(QInputDialog::TextInput);
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setTextValue(value);
    // The box sizes itself to its layout, made on first use (asking for a
    // button's text makes it): the room for the caption goes there.
    (void)box.okButtonText();
    if (QLayout *layout = box.layout(); layout && captionWidth(box, caption) > 0) {
        const QMargins margins = layout->contentsMargins();
        layout->addItem(new QSpacerItem(qMax(0, captionWidth(box, caption) - margins.left() - margins.right()), 0,
                                        QSizePolicy::Minimum, QSizePolicy::Fixed));
    }
    if (DialogRunner::Exec(box) != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

QString QtPromptService::OpenFileName(QObject *owner, const FileDialog &dialog)
{
    QFileDialog box(ownerWindow(owner));
    box.setAcceptMode(QFileDialog::AcceptOpen);
    box.setFileMode(dialog.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (dialog.picturePreview)
        addPicturePreview(box);
    prepareFileDialog(box, dialog);
    return chosenFile(box);
}

QString QtPromptService::SaveFileName(QObject *owner, const FileDialog &dialog)
{
    QFileDialog box(ownerWindow(owner));
    box.setAcceptMode(QFileDialog::AcceptSave);
    box.setFileMode(QFileDialog::AnyFile);
    // The callers ask about an existing file themselves where they must;
    // Qt may ask only when the caller wants it to.
    box.setOption(QFileDialog::DontConfirmOverwrite, !dialog.confirmOverwrite);
    prepareFileDialog(box, dialog);
    return chosenFile(box);
}

QString QtPromptService::ExistingDirectory(QObject *owner, const QString &caption, const QString &directory)
{
    QFileDialog box(ownerWindow(owner), caption, directory);
    box.setFileMode(QFileDialog::Directory);
    box.setOption(QFileDialog::ShowDirsOnly, true);
    return chosenFile(box);
}

QStringList QtPromptService::NameFilters(const QString &filter)
{
    if (filter.trimmed().isEmpty())
        return {};
    if (!filter.contains(QLatin1Char('|')))
        return filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    // A description left without masks at the end is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        QStringList masks;
        for (const QString &mask : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!mask.trimmed().isEmpty())
                masks.append(mask.trimmed());
        if (masks.isEmpty())
            continue;
        const QString maskText = masks.join(QLatin1Char(' '));
        // Descriptions often show their masks already: "Documents (*.doc)".
        if (description.endsWith(QLatin1Char('(') + maskText + QLatin1Char(')')))
            result.append(description);
        else if (description.isEmpty())
            result.append(maskText);
        else
            result.append(description + QStringLiteral(" (") + maskText + QLatin1Char(')'));
    }
    return result;
}
