#pragma once
// What every reader's fuzz target holds the reader to, beyond not crashing: a reader that
// refuses a file has said why through the interaction service, and whatever it said is
// readable text.

#include "platform/user_interaction.h"

#include <cstdio>
#include <cstdlib>

// Aborts (a finding) when a reader gave up without a word.
inline void RequireMessage(const CRecordingInteraction& recorder, const char* reader)
{
    for (const auto& event : recorder.events)
        if (event.kind != CRecordingInteraction::Kind::Sound && !event.text.empty()) return;
    std::fprintf(stderr, "%s failed without a message\n", reader);
    std::abort();
}

// Aborts unless a reader that refused its input said so in exactly one box (a reader that
// promises to refuse at opening, once, rather than part by part).
inline void RequireOneBox(const CRecordingInteraction& recorder, const char* reader)
{
    const size_t boxes = recorder.BoxTexts().size();
    if (boxes == 1) return;
    std::fprintf(stderr, "%s refused with %zu boxes, not one\n", reader, boxes);
    std::abort();
}

// Aborts when a reader showed a box while it took its input.
inline void RequireNoBox(const CRecordingInteraction& recorder, const char* reader)
{
    const auto boxes = recorder.BoxTexts();
    if (boxes.empty()) return;
    std::fprintf(stderr, "%s showed a box for input it took: %s\n", reader, boxes[0].c_str());
    std::abort();
}

// With SORVANE_FUZZ_TRACE set, a line of what a target did with its input (to see that the
// seeds reach the paths they are meant for); nothing otherwise.
template <typename... Args>
void FuzzTrace(const char* format, Args... args)
{
    static const bool on = std::getenv("SORVANE_FUZZ_TRACE") != nullptr;
    if (on) std::fprintf(stderr, format, args...);
}

// The same for the texts a reader showed.
inline void TraceMessages(const CRecordingInteraction& recorder)
{
    for (const auto& event : recorder.events) FuzzTrace("  said: %s\n", event.text.c_str());
}
