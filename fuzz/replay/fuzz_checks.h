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
