#pragma once

#include "BenchRuns.h"
#include "documents/LibreOfficeConverter.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <chrono>
#include <exception>

// LibreOffice doing no more than converting the template to RTF, the
// baseline the engine is held against: seconds per conversion into
// `seconds` (left as it is when LibreOffice is missing or fails). Its
// profile is made by a first conversion outside the timing.
inline void TimeLibreOfficeConversion(benchmark::State &state, const QString &templatePath, double &seconds)
{
    if (!LibreOfficeConverter::IsAvailable()) {
        state.SkipWithError("LibreOffice (soffice) is not installed");
        return;
    }
    static LibreOfficeConverter converter;
    try {
        converter.ToRtf(templatePath);
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(converter.ToRtf(templatePath));
        total += BenchRuns::Seconds(std::chrono::steady_clock::now() - start);
    }
    seconds = total / double(state.iterations());
}
