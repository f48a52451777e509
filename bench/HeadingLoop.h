#pragma once

#include "documents/RtfWordEngine.h"

#include <QByteArray>
#include <QString>
#include <benchmark/benchmark.h>

// The merge's walk over a template as the word engine sees it: find each
// heading of the section style, read it, copy it, go below it and paste
// the fragment `next` gives for it (nothing when it gives null). Returns
// the number of headings found.
template <typename Next>
int RunHeadingLoop(RtfWordEngine &word, Next next)
{
    word.StartOfDocument();
    word.EditFindClearFormatting();
    word.EditFindStyle(QStringLiteral("Phase 1 ESA"));
    word.EditFind();
    int headings = 0;
    while (word.EditFindFound() != 0) {
        const int s = word.GetSelStartPos();
        const int e = word.GetSelEndPos();
        benchmark::DoNotOptimize(word.GetText(s, e));
        word.EditCopy();
        benchmark::DoNotOptimize(word.ClipboardRtf());
        word.EndOfLine();
        word.LineDown();
        if (const QByteArray *fragment = next()) {
            word.SetClipboardRtf(*fragment);
            word.EditPasteSpecial();
        }
        word.EditFind();
        ++headings;
    }
    return headings;
}
