/*
 * Reads a whole exchange file into a QBuffer for parsing. It stays silent when the file does not
 * open, but shows a message box itself when reading an opened file fails.
 */
#include "ExchangeFileLoader.h"

#include "platform/PromptService.h"

#include <QBuffer>
#include <QFile>

bool ExchangeFileLoader::Load(const QString &path, QBuffer &buffer, const QString &errorText, const QString &errorCaption)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    buffer.setData(file.readAll());
    if (file.error() != QFileDevice::NoError) {
        MessageBox(nullptr, errorText, errorCaption);
        return false;
    }
    buffer.open(QIODevice::ReadOnly);
    return true;
}
