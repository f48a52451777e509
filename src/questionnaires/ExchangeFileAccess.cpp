#include "ExchangeFileAccess.h"

#include "Pocketfuncs.h"
#include "platform/DatabaseError.h"
#include "platform/PromptService.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

bool ExchangeFileAccess::Load(const QString &path, QBuffer &buffer, const QString &errorText, const QString &errorCaption)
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

bool ExchangeFileAccess::Save(const QString &path, const std::function<void(QIODevice &)> &write)
{
    try {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        write(file);
        return file.commit();
    } catch (const ExchangeFileError &) {
        return false;
    } catch (const DatabaseError &) {
        return false;
    }
}
