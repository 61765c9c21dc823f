#pragma once
// A temporary folder for a benchmark's files, with the settings stores pointed into it.

#include "platform/user_interaction.h"

#include <cstdlib>
#include <string>

inline const std::string& BenchFolder()
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/sorvane-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        const std::string dir = made ? made : "/tmp";
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
        setenv("XDG_STATE_HOME", dir.c_str(), 1);
        setenv("SORVANE_MACHINE_CONFIG", dir.c_str(), 1);
        static CRecordingInteraction quiet;
        InstallUserInteraction(&quiet);
        return dir;
    }();
    return folder;
}
