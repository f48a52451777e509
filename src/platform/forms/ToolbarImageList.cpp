/*
 * Maps the trees' image numbers to ProgramPictures roles; numbers without a case, such as 1 or 3,
 * get the plain file picture.
 */
#include "ToolbarImageList.h"

#include "ProgramPictures.h"

QIcon ToolbarImageList::Icon(int image)
{
    switch (image) {
    case 0: // questionnaire
        return ProgramPictures::Get(QStyle::SP_FileDialogDetailedView);
    case 2: // question
        return ProgramPictures::Get(QStyle::SP_ArrowRight);
    case 8: // open section, subsection
        return ProgramPictures::Get(QStyle::SP_DirOpenIcon);
    case 9: // section
        return ProgramPictures::Get(QStyle::SP_DirIcon);
    case 12: // survey
        return ProgramPictures::Get(QStyle::SP_FileDialogInfoView);
    case 13: // project
        return ProgramPictures::Get(QStyle::SP_DriveHDIcon);
    case 15: // report page
        return ProgramPictures::Get(QStyle::SP_FileDialogContentsView);
    // Macro sections share the closed-folder role with sections (9), and macros (17) share the
    // default's file role, so those pairs always draw alike.
    case 16: // macro section
        return ProgramPictures::Get(QStyle::SP_DirIcon);
    case 17: // macro
        return ProgramPictures::Get(QStyle::SP_FileIcon);
    case 18: // visited question
        return ProgramPictures::Get(QStyle::SP_DialogApplyButton);
    // Negative and out-of-range numbers land here too.
    default:
        return ProgramPictures::Get(QStyle::SP_FileIcon);
    }
}
