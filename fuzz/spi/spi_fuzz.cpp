// Fuzz target of the setup-file reader. The input is a setup (.spi) file. It is read into a new
// algorithm set as a document reads its setup; what the set then holds is written out, and that
// file must read back into a set that writes the very same file. Whatever is refused must have
// been said.

#include "fuzz/replay/fuzz_checks.h"
#include "fuzz/replay/fuzz_input_file.h"
#include "processing/spi/signal_processing_information.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CRecordingInteraction recorder;
    CScopedUserInteraction install(recorder);
    const std::string path = WriteFuzzInputFile("fuzz.spi", data, size);

    CSignalProcessingInformation read;
    const bool ok = read.ReadFromFile(path);
    if (!ok) {
        TraceMessages(recorder);
        RequireMessage(recorder, "CSignalProcessingInformation::ReadFromFile");
    }
    FuzzTrace("  read %s, version %d.%d\n", ok ? "whole" : "in part", read.GetDescription().GetMajorVersion(),
              read.GetDescription().GetMinorVersion());

    // What was taken in goes out, and comes back the same.
    const std::string firstPath = path + ".first.spi";
    const std::string secondPath = path + ".second.spi";
    recorder.Clear();
    if (!read.WriteToFile(firstPath)) {
        TraceMessages(recorder);
        std::abort();
    }
    CSignalProcessingInformation again;
    if (!again.ReadFromFile(firstPath)) {
        std::fprintf(stderr, "a setup this program wrote does not read back:\n");
        for (const auto& event : recorder.events) std::fprintf(stderr, "  %s\n", event.text.c_str());
        std::abort();
    }
    if (!again.WriteToFile(secondPath)) std::abort();
    if (ReadWholeFile(firstPath) != ReadWholeFile(secondPath)) {
        std::fprintf(stderr, "a setup read back from our own file writes differently\n");
        std::abort();
    }
    return 0;
}
