/*
 * Gives the program's own icon for a standard-pixmap role when one is mapped, and falls back to
 * StandardIcon for any other role. fileFor is the one mapping that both Get and HasOwn consult. A
 * mapped icon is built from the same file name in four size folders of the resource tree. It is
 * cached under that name, so roles that share a file share one icon.
 */
#include "ProgramPictures.h"

#include "StandardIcon.h"

#include <QHash>

namespace {
// The file behind each role, the same name in every size's folder.
const char *fileFor(QStyle::StandardPixmap role)
{
    // Roles not listed return null, which Get takes as "no picture of our own". Several roles can
    // map to one file, as the two folder roles do.
    switch (role) {
    case QStyle::SP_ArrowDown: return "go-down";
    case QStyle::SP_ArrowUp: return "go-up";
    case QStyle::SP_ArrowLeft: return "go-previous";
    case QStyle::SP_ArrowRight: return "go-next";
    case QStyle::SP_BrowserReload: return "view-refresh";
    case QStyle::SP_DialogCloseButton: return "process-stop";
    case QStyle::SP_DialogHelpButton: return "help-browser";
    case QStyle::SP_DialogOpenButton: return "document-open";
    case QStyle::SP_DialogSaveButton: return "document-save";
    case QStyle::SP_DirIcon:
    case QStyle::SP_DirClosedIcon: return "folder";
    case QStyle::SP_DirOpenIcon: return "folder-open";
    case QStyle::SP_DriveFDIcon: return "media-floppy";
    case QStyle::SP_DriveHDIcon: return "drive-harddisk";
    case QStyle::SP_FileDialogContentsView: return "x-office-document";
    case QStyle::SP_FileDialogDetailedView: return "document-properties";
    case QStyle::SP_FileDialogInfoView:
    case QStyle::SP_MessageBoxInformation: return "dialog-information";
    case QStyle::SP_FileDialogNewFolder: return "folder-new";
    case QStyle::SP_FileIcon: return "text-x-generic";
    case QStyle::SP_MediaSeekBackward: return "media-seek-backward";
    case QStyle::SP_MediaSeekForward: return "media-seek-forward";
    case QStyle::SP_MediaSkipBackward: return "media-skip-backward";
    case QStyle::SP_MediaSkipForward: return "media-skip-forward";
    case QStyle::SP_TitleBarCloseButton: return "system-log-out";
    case QStyle::SP_TrashIcon: return "user-trash";
    default: return nullptr;
    }
}

QIcon own(const char *file)
{
    QIcon icon;
    // Each file is added with its own size, so QIcon can pick the closest one for the size asked.
    // For "folder" the 16-pixel entry is ":/pictures/16/folder.png".
    for (int size : {16, 22, 24, 32})
        icon.addFile(QStringLiteral(":/pictures/%1/%2.png").arg(size).arg(QLatin1String(file)), QSize(size, size));
    return icon;
}
} // namespace

QIcon ProgramPictures::Get(QStyle::StandardPixmap role)
{
    const char *file = fileFor(role);
    if (!file)
        return StandardIcon::Get(role);
    // One copy per picture, shared by every button and tree that shows it.
    static QHash<QLatin1String, QIcon> made;
    auto it = made.find(QLatin1String(file));
    if (it == made.end())
        it = made.insert(QLatin1String(file), own(file));
    return *it;
}

bool ProgramPictures::HasOwn(QStyle::StandardPixmap role)
{
    // True exactly for the roles where Get does not fall back to StandardIcon.
    return fileFor(role) != nullptr;
}
