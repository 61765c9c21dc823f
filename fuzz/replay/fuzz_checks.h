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
