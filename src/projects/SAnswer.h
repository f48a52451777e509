#pragma once

#include "AnswerSlot.h"

#include <QString>
#include <array>
#include <vector>

// One answer of a survey: the values the survey window's controls store per
// question, and the instances of the question's repeated group (one level
// deep: an instance's own Visited and instances are never stored).
struct SAnswer
{
    std::array<QString, AnswerSlot::StringSlots> Strings;
    std::array<qint32, AnswerSlot::IntSlots> Ints{};
    std::array<bool, AnswerSlot::BoolSlots> Bools{};
    bool Visited = false;
    qint32 InstanceCount = 0; // kept equal to Instances.size()
    std::vector<SAnswer> Instances;

    bool operator==(const SAnswer &) const = default;
};
