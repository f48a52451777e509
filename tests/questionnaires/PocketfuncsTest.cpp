/*
 * Checks the wide-string and integer readers and writers on bytes built with GoldenBytes::Le32:
 * how records are written, zero units before the end, the 255000-unit limit and input that is cut
 * short.
 */
#include "questionnaires/Pocketfuncs.h"

#include "GoldenBytes.h"

#include <QBuffer>
#include <gtest/gtest.h>

TEST(Pocketfuncs, WideStringRecords)
{
    // With no array given, the QBuffer uses its own, which data() returns.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    WriteWideString(out, QString());
    WriteWideString(out, QStringLiteral("abc"));
    EXPECT_EQ(out.data().toHex(' '), QByteArray("01 00 00 00 00 00 04 00 00 00 61 00 62 00 63 00 00 00"));

    // A zero unit in the middle ends the text; the next read starts after all N units.
    QByteArray bytes = GoldenBytes::Le32(5) + QByteArray("a\0b\0\0\0c\0\0\0", 10) + GoldenBytes::Le32(0) + GoldenBytes::Le32(2) + QByteArray("x\0y\0", 4);
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    QString text = QStringLiteral("old");
    ASSERT_TRUE(ReadWideString(in, text));
    EXPECT_EQ(text, QStringLiteral("ab"));
    ASSERT_TRUE(ReadWideString(in, text)); // N = 0
    EXPECT_TRUE(text.isEmpty());
    ASSERT_TRUE(ReadWideString(in, text)); // no zero unit
    EXPECT_EQ(text, QStringLiteral("xy"));
    EXPECT_THROW(ReadWideString(in, text), ExchangeFileError);
}

TEST(Pocketfuncs, CountLimit)
{
    // 510000 bytes of 'a' make 255000 nonzero units, the largest accepted count, and all of them
    // are kept.
    QByteArray exact = GoldenBytes::Le32(255000) + QByteArray(510000, 'a');
    QBuffer a(&exact);
    a.open(QIODevice::ReadOnly);
    QString text;
    EXPECT_TRUE(ReadWideString(a, text));
    EXPECT_EQ(text.size(), 255000);

    for (quint32 count : {255001u, 0x80000000u, 0xFFFFFFFFu}) {
        QByteArray over = GoldenBytes::Le32(count) + QByteArray(16, 'a');
        QBuffer b(&over);
        b.open(QIODevice::ReadOnly);
        QString kept = QStringLiteral("kept");
        // Each refused count returns false, keeps the target and stops right after the four count
        // bytes.
        EXPECT_FALSE(ReadWideString(b, kept)) << count;
        EXPECT_EQ(kept, QStringLiteral("kept"));
        EXPECT_EQ(b.pos(), 4);
    }
    // Two bytes are too few for an integer, so ReadInt throws.
    QByteArray shortInt("\x01\x02", 2);
    QBuffer c(&shortInt);
    c.open(QIODevice::ReadOnly);
    EXPECT_THROW(ReadInt(c), ExchangeFileError);
}
