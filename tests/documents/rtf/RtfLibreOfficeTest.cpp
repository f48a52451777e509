// Our RTF checked against another word processor: LibreOffice must read what
// we write, and we must read what it writes. Skipped where it is not installed.
#include "RtfTestSupport.h"

#include "documents/MergeField.h"
#include "documents/RtfEditor.h"
#include "documents/RtfReader.h"
#include "documents/RtfText.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

bool convert(const TempDir &dir, const QString &file, const QString &format)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    QProcess p;
    p.start(soffice, {QStringLiteral("--headless"),
                      QStringLiteral("-env:UserInstallation=file://") + dir.file(QStringLiteral("profile")),
                      QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"),
                      dir.file(QStringLiteral("out")), file});
    return p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST(RtfLibreOffice, ReadsOurTextAndWeReadItsText)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    TempDir dir;
    RtfEditor editor;
    editor.AddStyle(RtfEditor::Bold);
    editor.InputString(QString::fromUtf8("1. Caf\u00e9 \u20ac \u0436 question\r"));
    editor.RemoveStyle(RtfEditor::Bold);
    editor.InputString(QStringLiteral("\tBraces {x} and \\ back. Age: "));
    editor.InputField(QStringLiteral("Age"), QStringLiteral("12"));
    editor.InputString(QStringLiteral(" years.\r"));
    QFile f(dir.file(QStringLiteral("ours.rtf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(editor.CopyToClipboard());
    f.close();

    ASSERT_TRUE(convert(dir, f.fileName(), QStringLiteral("txt:Text (encoded):UTF8")));
    QFile txt(dir.file(QStringLiteral("out/ours.txt")));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(txt.readAll());
    EXPECT_TRUE(text.contains(QString::fromUtf8("1. Caf\u00e9 \u20ac \u0436 question"))) << text.toStdString();
    // The stored field form is not standard RTF: another reader shows the
    // field's marker with its display text.
    EXPECT_TRUE(text.contains(QStringLiteral("\tBraces {x} and \\ back. Age: #12 years."))) << text.toStdString();

    // Its RTF of the same document reads back with the same words.
    ASSERT_TRUE(convert(dir, f.fileName(), QStringLiteral("rtf")));
    QFile back(dir.file(QStringLiteral("out/ours.rtf")));
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    QString error;
    const auto doc = RtfReader::Parse(back.readAll(), &error);
    ASSERT_TRUE(doc) << error.toStdString();
    const QString plain = doc->PlainText();
    EXPECT_TRUE(plain.contains(QString::fromUtf8("1. Caf\u00e9 \u20ac \u0436 question"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("Braces {x} and \\ back. Age: #12 years."))) << plain.toStdString();
}

} // namespace
