#include "ToolbarImageList.h"

#include "StandardIcon.h"

QIcon ToolbarImageList::Icon(int image)
{
    switch (image) {
    case 0: // questionnaire
        return StandardIcon::Get(QStyle::SP_FileDialogDetailedView);
    case 2: // question
        return StandardIcon::Get(QStyle::SP_ArrowRight);
    case 8: // open section, subsection
        return StandardIcon::Get(QStyle::SP_DirOpenIcon);
    case 9: // section
        return StandardIcon::Get(QStyle::SP_DirIcon);
    case 12: // survey
        return StandardIcon::Get(QStyle::SP_FileDialogInfoView);
    case 13: // project
        return StandardIcon::Get(QStyle::SP_DriveHDIcon);
    case 15: // report page
        return StandardIcon::Get(QStyle::SP_FileDialogContentsView);
    case 16: // macro section
        return StandardIcon::Get(QStyle::SP_DirIcon);
    case 17: // macro
        return StandardIcon::Get(QStyle::SP_FileIcon);
    case 18: // visited question
        return StandardIcon::Get(QStyle::SP_DialogApplyButton);
    default:
        return StandardIcon::Get(QStyle::SP_FileIcon);
    }
}
