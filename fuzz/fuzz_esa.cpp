// Parses arbitrary bytes as a survey response file. Every count comes from
// the input, so the parser must refuse or read it without crashing or
// allocating what the input cannot hold.
#include "projects/SurveyResponseFile.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    SurveyResponseFile::Contents contents;
    QString error;
    if (SurveyResponseFile::Parse(bytes, contents, &error)) {
        // What was read must be storable: the instance limit holds.
        for (const SAnswer &a : contents.Answers) {
            if (a.Instances.size() > size_t(AnswerSlot::MaxInstances) || a.InstanceCount != qint32(a.Instances.size()))
                __builtin_trap();
        }
    } else if (error.isEmpty()) {
        __builtin_trap();
    }
    return 0;
}
