#include "ToolbarImageList.h"

#include <QApplication>
#include <QStyle>

QIcon ToolbarImageList::Icon(int image)
{
    QStyle *style = QApplication::style();
    switch (image) {
    case 0: // questionnaire
        return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case 2: // question
        return style->standardIcon(QStyle::SP_ArrowRight);
    case 8: // open section, subsection
        return style->standardIcon(QStyle::SP_DirOpenIcon);
    case 9: // section
        return style->standardIcon(QStyle::SP_DirIcon);
    case 12: // survey
        return style->standardIcon(QStyle::SP_FileDialogInfoView);
    case 13: // project
        return style->standardIcon(QStyle::SP_DriveHDIcon);
    case 15: // report page
        return style->standardIcon(QStyle::SP_FileDialogContentsView);
    case 16: // macro section
        return style->standardIcon(QStyle::SP_DirIcon);
    case 17: // macro
        return style->standardIcon(QStyle::SP_FileIcon);
    case 18: // visited question
        return style->standardIcon(QStyle::SP_DialogApplyButton);
    default:
        return style->standardIcon(QStyle::SP_FileIcon);
    }
}
