/*
 * Resolves fixture paths under the source tree's tests folder, fixed at build time.
 */
#include "TempDir.h"

TempDir::TempDir() = default;

QString TempDir::fixture(const QString &relative)
{
    return QStringLiteral(RD_SOURCE_DIR "/tests/") + relative;
}
