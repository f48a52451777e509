// Reads arbitrary bytes as each of the files the import reads on the
// handheld: the project listing, a survey list and a survey file's header.
// Every read must end, with or without an error, and never trust a count.
#include "exchange/DeviceSurveyList.h"
#include "exchange/ProjectListingFile.h"
#include "exchange/SurveyFileHeader.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const DeviceNameListRead projects = ProjectListingFile::Read(bytes);
    const DeviceNameListRead surveys = DeviceSurveyList::Read(bytes);
    if (projects.Entries.size() != surveys.Entries.size() || projects.Complete != surveys.Complete)
        __builtin_trap(); // one layout, one reading
    if (const std::optional<SurveyFileHeader> header = SurveyFileHeader::Read(bytes)) {
        if (header->Path.size() > SurveyFileHeader::MaxPathBytes)
            __builtin_trap();
        const QString name = SurveyFileHeader::QuestionnaireName(header->Path);
        if (name.size() >= header->Path.size() && !name.isEmpty())
            __builtin_trap();
    }
    return 0;
}
