/*
 * Pins the exchange-file byte layout with hand-written expected bytes. A text is a 32-bit
 * little-endian unit count N followed by N little-endian UTF-16 units, the last unit written being
 * zero, and an integer is four little-endian bytes. Each read test puts a known trailer after the
 * record, so the position the reader leaves is checked as well as the value. Counts above 255000
 * make the reader return false, while short data and failed writes throw ExchangeFileError.
 */
#include "questionnaires/Pocketfuncs.h"

#include "GoldenBytes.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <limits>

namespace {
// Builds a byte array from small integers, so expected bytes can be written as hex lists.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Returns exactly the bytes WriteWideString puts into an empty buffer.
QByteArray written(const QString &text)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    WriteWideString(buffer, text);
    return out;
}
} // namespace

TEST(PocketfuncsGolden, WideStringGoldenBytes)
{
    struct Case {
        const char *name;
        QString text;
        QByteArray expected;
    };
    // The count includes the closing zero unit: the empty text is count 1 and one zero unit, and
    // abc is count 4. A character outside the Basic Multilingual Plane is two UTF-16 units, so its
    // count is 3.
    const Case cases[] = {
        {"empty", QString(), bytes({0x01, 0, 0, 0, 0, 0})},
        {"abc", QStringLiteral("abc"), bytes({0x04, 0, 0, 0, 0x61, 0, 0x62, 0, 0x63, 0, 0, 0})},
        {"accented letter is one unit", QStringLiteral("\u00e9"), bytes({0x02, 0, 0, 0, 0xE9, 0, 0, 0})},
        {"letter beyond Latin-1", QStringLiteral("\u20ac"), bytes({0x02, 0, 0, 0, 0xAC, 0x20, 0, 0})},
        {"surrogate pair is two units", QString::fromUcs4(U"\U0001F600"),
         bytes({0x03, 0, 0, 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written(c.text), c.expected);
        // The trailing 42 shows that the reader stops exactly at the end of the record.
        QByteArray data = c.expected + bytes({0x2A, 0, 0, 0});
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        // Preset so the test can see the read overwrite it, even with the empty text.
        QString read = QStringLiteral("old");
        ASSERT_TRUE(ReadWideString(buffer, read));
        EXPECT_EQ(read, c.text);
        EXPECT_EQ(buffer.pos(), c.expected.size());
        EXPECT_EQ(ReadInt(buffer), 42);
    }
}

TEST(PocketfuncsGolden, CountLimit)
{
    struct Case {
        const char *name;
        quint32 count;
        bool accepted;
    };
    // 255000 units is the largest accepted count. Larger values are refused, including those that
    // would be negative as a signed count.
    const Case cases[] = {
        {"exactly the limit", 255000, true},
        {"one above", 255001, false},
        {"top bit set (negative)", 0x80000000u, false},
        {"minus one", 0xFFFFFFFFu, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray data = GoldenBytes::Le32(c.count);
        if (c.accepted) {
            // Text, a zero unit, then filler up to the count.
            data += bytes({0x41, 0, 0x42, 0});
            // For the accepted case, 255000 − 2 = 254998 more zero units fill the count after A
            // and B, so the reader must consume 4 + 2 × 255000 = 510004 bytes.
            data += QByteArray(int(c.count - 2) * 2, '\0');
        } else {
            data += QByteArray(64, '\x41');
        }
        data += bytes({0x07, 0, 0, 0});
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QString target = QStringLiteral("unchanged");
        EXPECT_EQ(ReadWideString(buffer, target), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(target, QStringLiteral("AB"));
            EXPECT_EQ(buffer.pos(), 4 + 2 * qint64(c.count));
            EXPECT_EQ(ReadInt(buffer), 7);
        } else {
            // A refused count returns false, leaves the target as it was and leaves the position
            // just after the four count bytes.
            EXPECT_EQ(target, QStringLiteral("unchanged"));
            EXPECT_EQ(buffer.pos(), 4);
        }
    }
}

TEST(PocketfuncsGolden, WriterRefusesTextsTooLongToReadBack)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // 254999 characters plus the zero unit give count 255000, the largest readable one, so 4 +
    // 510000 bytes are written.
    EXPECT_NO_THROW(WriteWideString(buffer, QString(254999, QLatin1Char('x'))));
    EXPECT_EQ(out.size(), 4 + 2 * 255000);
    out.clear();
    buffer.seek(0);
    // One more character would need count 255001, which the reader refuses, so the writer throws
    // before writing any byte.
    EXPECT_THROW(WriteWideString(buffer, QString(255000, QLatin1Char('x'))), ExchangeFileError);
    EXPECT_TRUE(out.isEmpty());
}

TEST(PocketfuncsGolden, UnitsAfterAnEarlyZeroAreConsumed)
{
    struct Case {
        const char *name;
        QByteArray record;
        QString expected;
    };
    const Case cases[] = {
        {"zero in the middle", GoldenBytes::Le32(5) + bytes({0x61, 0, 0, 0, 0x62, 0, 0x63, 0, 0, 0}), QStringLiteral("a")},
        {"zero first", GoldenBytes::Le32(3) + bytes({0, 0, 0x62, 0, 0x63, 0}), QString()},
        {"no zero at all", GoldenBytes::Le32(2) + bytes({0x78, 0, 0x79, 0}), QStringLiteral("xy")},
        {"count zero", GoldenBytes::Le32(0), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // FE FF FF FF reads back as -2 and marks where the record must end.
        QByteArray data = c.record + bytes({0xFE, 0xFF, 0xFF, 0xFF});
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QString target = QStringLiteral("old");
        ASSERT_TRUE(ReadWideString(buffer, target));
        EXPECT_EQ(target, c.expected);
        EXPECT_EQ(buffer.pos(), c.record.size());
        EXPECT_EQ(ReadInt(buffer), -2);
    }
}

TEST(PocketfuncsGolden, IntegersAndFlags)
{
    const qint32 values[] = {0, 1, -1, 42, -42, 255, 256, 65536, std::numeric_limits<qint32>::max(),
                             std::numeric_limits<qint32>::min()};
    QByteArray data;
    QBuffer out(&data);
    out.open(QIODevice::WriteOnly);
    for (qint32 v : values)
        WriteInt(out, v);
    out.close();
    // Little-endian two's complement: 0, 1 and -1 fill the first 12 bytes, 65536 at offset 28 is
    // 00 00 01 00, and the minimum ends the data as 00 00 00 80.
    EXPECT_EQ(data.left(12), bytes({0, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(data.mid(28, 4), bytes({0, 0, 1, 0}));
    EXPECT_EQ(data.right(4), bytes({0, 0, 0, 0x80}));

    QBuffer in(&data);
    in.open(QIODevice::ReadOnly);
    for (qint32 v : values)
        EXPECT_EQ(ReadInt(in), v);
    EXPECT_TRUE(in.atEnd());

    // A flag is one unsigned byte; reading past the end throws instead of returning a value.
    QByteArray flags = bytes({0, 1, 0xFF, 0x80});
    QBuffer flagBuffer(&flags);
    flagBuffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(ReadByte(flagBuffer), 0);
    EXPECT_EQ(ReadByte(flagBuffer), 1);
    EXPECT_EQ(ReadByte(flagBuffer), 0xFF);
    EXPECT_EQ(ReadByte(flagBuffer), 0x80);
    EXPECT_THROW(ReadByte(flagBuffer), ExchangeFileError);
}

TEST(PocketfuncsGolden, CutStreamThrowsAtEveryLength)
{
    // A record as the files hold them: a text, an integer, a flag, a text.
    QByteArray whole;
    {
        QBuffer out(&whole);
        out.open(QIODevice::WriteOnly);
        WriteWideString(out, QStringLiteral("Tank"));
        WriteInt(out, -3);
        out.putChar('\x01');
        WriteWideString(out, QStringLiteral("\u00e9"));
    }
    auto readRecord = [](QIODevice &in) {
        QString first, second;
        EXPECT_TRUE(ReadWideString(in, first));
        const qint32 n = ReadInt(in);
        const quint8 flag = ReadByte(in);
        EXPECT_TRUE(ReadWideString(in, second));
        return std::make_tuple(first, n, flag, second);
    };
    {
        QBuffer in(&whole);
        in.open(QIODevice::ReadOnly);
        EXPECT_EQ(readRecord(in), std::make_tuple(QStringLiteral("Tank"), -3, quint8(1), QStringLiteral("\u00e9")));
    }
    // Every prefix shorter than the whole record, from zero bytes up, must throw from one of the
    // reads rather than return partial data.
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        QByteArray part = whole.left(cut);
        QBuffer in(&part);
        in.open(QIODevice::ReadOnly);
        EXPECT_THROW(readRecord(in), ExchangeFileError);
    }
}

TEST(PocketfuncsGolden, ShortStringReadLeavesTargetUnchanged)
{
    // The count is 4, but only three bytes follow, less than two units.
    QByteArray data = GoldenBytes::Le32(4) + bytes({0x61, 0, 0x62});
    QBuffer in(&data);
    in.open(QIODevice::ReadOnly);
    QString target = QStringLiteral("old");
    // A text cut short throws and leaves the target as it was.
    EXPECT_THROW(ReadWideString(in, target), ExchangeFileError);
    EXPECT_EQ(target, QStringLiteral("old"));
}

TEST(PocketfuncsGolden, FailedWriteThrows)
{
    QByteArray data;
    // A buffer opened read-only makes every write fail, and both writers report that by throwing.
    QBuffer readOnly(&data);
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_THROW(WriteInt(readOnly, 1), ExchangeFileError);
    EXPECT_THROW(WriteWideString(readOnly, QStringLiteral("a")), ExchangeFileError);
}
