#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// Zip archives laid out by hand, so the document detection is checked
// against bytes no zip library produced.
class HandMadeZip
{
public:
    // An archive of stored entries (name, data) in order, with their CRCs,
    // so that other programs (LibreOffice) read it too.
    static QByteArray Stored(const QList<QPair<QByteArray, QByteArray>> &entries);

    // Little-endian fields, as zip lays them out.
    static void Put16(QByteArray &b, quint16 v);
    static void Put32(QByteArray &b, quint32 v);
    static quint32 Crc32(const QByteArray &data);
};
