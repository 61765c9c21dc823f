// Plays a station for the remote viewing tests through the station's own classes: its
// "active.rad" in the folder, a results file whose record k is made from k, 500 frames at
// random intervals of 0 to 20 ms with the definition's header rewritten at each frame, a change
// of files after frame 300, and the document's close once the follower has seen the last frame.
//
//   remote_station_writer <folder> <seed>

#include "app/remote/remote_access_definition_file.h"
#include "devices/site/hardware_state.h"
#include "tests/app/remote/station_files.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

namespace {
int Fail(const char* what)
{
    std::fprintf(stderr, "remote_station_writer: %s\n", what);
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return Fail("usage: remote_station_writer <folder> <seed>");
    const std::string folder = argv[1];
    std::mt19937 random(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)));
    std::uniform_int_distribution<int> pause(0, 20);

    CHardwareState devices;
    CRemoteAccessDefinitionFile definition(false);
    definition.SetHardwareStateSource([&devices] { return &devices; });
    if (!definition.OpenActiveFile(folder)) return Fail("cannot open active.rad");

    constexpr int kFrames = 500;
    constexpr int kRollover = 300;
    std::string path = folder + "/runA.rlt";
    auto results = std::make_unique<CStationResultsFile>();
    if (!results->Create(path)) return Fail("cannot create the first results file");
    for (int k = 1; k <= kFrames; ++k) {
        if (k == kRollover + 1) {
            const std::string next = folder + "/runB.rlt";
            results = std::make_unique<CStationResultsFile>();
            if (!results->Create(next)) return Fail("cannot create the second results file");
            int previous = -1;
            if (!definition.FindRecordIndex(path, previous)) return Fail("the first file has no record");
            const int index = definition.WriteRecord(next, 2, -1, previous);
            if (index < 0 || definition.WriteRecord(path, 0, index, -1) < 0) return Fail("cannot record the change");
            path = next;
        }
        if (!results->Append(k)) return Fail("cannot append a record");
        // The document's record after its first frame, the header at every step.
        if (k == 1 && definition.WriteRecord(path, 1, -1, -1) < 0) return Fail("cannot write the record");
        if (!definition.WriteHeader()) return Fail("cannot write the header");
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
    }
    // A viewer closes with the station without reading what came after its last refresh, so the
    // close waits until the follower beside it says it has taken in the last frame (the file
    // "last-frame-seen" in the folder), or at most two minutes on a loaded machine.
    const auto given = std::chrono::steady_clock::now();
    while (!std::filesystem::exists(folder + "/last-frame-seen") &&
           std::chrono::steady_clock::now() - given < std::chrono::minutes(2))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (definition.WriteRecord(path, 0, -1, -1) < 0) return Fail("cannot record the close");
    return 0;
}
