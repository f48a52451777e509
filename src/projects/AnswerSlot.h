#pragma once

#include <QtGlobal>

// Where one stored value of an answer belongs: the slot (index into Strings,
// Ints or Bools) in bits 0 to 23 and the instance number in bits 24 to 31
// (0 for the question's own answer, k + 1 for instance k of a repeated
// group). Read back with an arithmetic shift, so a stored value with the top
// bit set is a negative instance number and belongs nowhere.
class AnswerSlot
{
public:
    // Instances one question can store: the top byte holds 1 to 127.
    static constexpr int MaxInstances = 127;
    static constexpr int StringSlots = 5;
    static constexpr int IntSlots = 5;
    static constexpr int BoolSlots = 10;

    // Instance 0 is the answer itself, k + 1 the instance at position k.
    static quint32 Pack(int instance, int slot) { return (quint32(instance) << 24) | (quint32(slot) & 0xFFFFFF); }
    static int Instance(qint32 stored) { return stored >> 24; }
    static int Slot(qint32 stored) { return int(stored & 0xFFFFFF); }
};
