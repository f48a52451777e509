/*
 * Converts macro sections to and from the .mcb byte layout and carries them between disk and the
 * library. Write and Read are the raw codec on a QIODevice. Save runs Write into memory and then
 * replaces the file in one step. Load fetches the file into a buffer and hands it to Import, which
 * runs Read and then vets every section name. Read reports defects by throwing ExchangeFileError;
 * Save, Import and Load return them as an Outcome instead.
 */
#include "MacroFile.h"

#include "MacroLibrary.h"
#include "documents/AtomicFile.h"
#include "questionnaires/ExchangeFileAccess.h"
#include "questionnaires/HandheldFileName.h"
#include "questionnaires/Pocketfuncs.h"

#include <QBuffer>
#include <QDir>

const QString MacroFile::ReadErrorText = QStringLiteral("Cannot read Macro file.");
const QString MacroFile::ReadErrorCaption = QStringLiteral("Error");
const QString MacroFile::WriteErrorCaption = QStringLiteral("Write Error");

namespace {
// Smallest encodings: an empty string record is its 4-byte count alone.
constexpr qint64 MinimumRecordBytes = 4;
// A section holds at least its name's 4-byte count and its 4-byte text count, so each one claims 8
// bytes or more.
constexpr qint64 MinimumSectionBytes = MinimumRecordBytes + 4;

// Refuses a count whose smallest encoding cannot fit in the bytes left, before anything is
// reserved for it. With 8 bytes per section, a count of 1000 needs 8000 bytes after the count, so
// a file with 100 bytes left throws. A sequential device has no known size, so there only the sign
// is checked. The product is taken in 64 bits, so the largest count times 8 cannot overflow.
qint32 readCount(QIODevice &file, qint64 minimumBytes)
{
    const qint32 count = ReadInt(file);
    if (count < 0)
        throw ExchangeFileError(QStringLiteral("A count in the macro file is negative."));
    if (!file.isSequential() && qint64(count) * minimumBytes > file.size() - file.pos())
        throw ExchangeFileError(QStringLiteral("A count in the macro file is larger than the file."));
    return count;
}

QString readString(QIODevice &file)
{
    QString text;
    if (!ReadWideString(file, text))
        throw ExchangeFileError(QStringLiteral("A text in the macro file is too long."));
    return text;
}
} // namespace

void MacroFile::Write(QIODevice &file, const std::vector<SMacroText> &sections)
{
    WriteInt(file, qint32(sections.size()));
    for (const SMacroText &section : sections) {
        WriteWideString(file, section.SectionName);
        WriteInt(file, qint32(section.Texts.size()));
        for (const QString &text : section.Texts)
            WriteWideString(file, text);
    }
}

std::vector<SMacroText> MacroFile::Read(QIODevice &file)
{
    std::vector<SMacroText> sections;
    const qint32 n = readCount(file, MinimumSectionBytes);
    sections.reserve(size_t(n));
    for (qint32 i = 0; i < n; ++i) {
        SMacroText section;
        section.SectionName = readString(file);
        const qint32 m = readCount(file, MinimumRecordBytes);
        section.Texts.reserve(m);
        for (qint32 j = 0; j < m; ++j)
            section.Texts.append(readString(file));
        sections.push_back(std::move(section));
    }
    // A section count damaged to a smaller one leaves records behind: the
    // file must end exactly after its last section.
    if (!file.atEnd())
        throw ExchangeFileError(QStringLiteral("The macro file goes on after its last section."));
    return sections;
}

Outcome MacroFile::Save(const QString &path, const std::vector<SMacroText> &sections)
{
    const auto fail = [&](const QString &reason) {
        return Outcome::Failed(QStringLiteral("The macro file '%1' could not be written: %2")
                                   .arg(QDir::toNativeSeparators(path), reason),
                               WriteErrorCaption, Outcome::ErrorIcon);
    };
    // The whole file is built in memory first, so a text too long for a record throws here and the
    // file on disk is not touched.
    QByteArray bytes;
    try {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        Write(buffer, sections);
    } catch (const ExchangeFileError &e) {
        return fail(e.message());
    }
    QString reason;
    // Only fully serialised bytes reach AtomicFile::Replace, and its reason text becomes the tail
    // of the message that names the file.
    if (!AtomicFile::Replace(path, bytes, &reason))
        return fail(reason);
    return Outcome();
}

MacroFile::Imported MacroFile::Import(QIODevice &file)
{
    Imported imported;
    std::vector<SMacroText> read;
    try {
        read = Read(file);
    } catch (const ExchangeFileError &) {
        imported.outcome = Outcome::Failed(ReadErrorText, ReadErrorCaption, Outcome::ErrorIcon);
        return imported;
    }
    // Names are made unique only against the sections already accepted. Two sections named "Notes"
    // come out as "Notes" and "Notes (1)".
    std::vector<SMacroText> sections;
    sections.reserve(read.size());
    for (SMacroText &section : read) {
        // The names the library takes on rename, and no others: an empty
        // name could never be found by name again, and a name the handheld
        // cannot hold as a file would fail the next export.
        if (section.SectionName.isEmpty()) {
            imported.outcome = Outcome::Failed(
                QStringLiteral("Cannot import the macro file: a macro section has no name."), ReadErrorCaption,
                Outcome::ErrorIcon);
            return imported;
        }
        // Two sections of one name would merge at the next load.
        section.SectionName = MacroLibrary::UniqueSectionName(sections, section.SectionName);
        // The check runs on the name after any suffix was added, so the name that would be stored
        // is the one checked.
        const QString problem = HandheldFileName::MacroSectionProblem(section.SectionName);
        if (!problem.isEmpty()) {
            imported.outcome = Outcome::Failed(QStringLiteral("Cannot import the macro file: macro section ") + problem,
                                               ReadErrorCaption, Outcome::ErrorIcon);
            return imported;
        }
        sections.push_back(std::move(section));
    }
    imported.sections = std::move(sections);
    return imported;
}

MacroFile::Imported MacroFile::Load(const QString &path)
{
    QBuffer buffer;
    Imported imported;
    const Outcome loaded = ExchangeFileAccess::Load(path, buffer, ReadErrorText, ReadErrorCaption);
    if (!loaded) {
        // A failure that carries a message is reported with the generic read text instead. A
        // failure without a message stays without one.
        imported.outcome = loaded.HasMessage() ? Outcome::Failed(ReadErrorText, ReadErrorCaption, Outcome::ErrorIcon)
                                               : Outcome::Failed();
        return imported;
    }
    return Import(buffer);
}
