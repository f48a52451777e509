/*
 * Returns the fixed location of the project listing on the handheld.
 */
#include "ProjectListingFile.h"

QString ProjectListingFile::Path()
{
    return QStringLiteral("\\Program Files\\Velmora\\Sitelark\\Projects\\ZizudOESA.main");
}
