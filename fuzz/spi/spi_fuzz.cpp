// Fuzz target of the setup-file reader. The input is a setup (.spi) file. It is read into a new
// algorithm set as a document reads its setup, and what the set then holds is written out and
// read again, as when a user saves the setup and opens it later.
//  - A file read whole must give a file that reads back whole into a set that writes the very
//    same file: the station never turns a setup it accepted into one it refuses or changes.
//  - A file refused (in part) must have said why; what the set then writes is only read again
//    (a refused section may leave its algorithm half set up, which the user was told of).

#include "fuzz/replay/fuzz_checks.h"
#include "fuzz/replay/fuzz_input_file.h"
#include "processing/spi/signal_processing_information.h"
#include "tests/support/shown_report.h"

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

[[noreturn]] void Fail(const char* what, const CRecordingInteraction& recorder)
{
    std::fprintf(stderr, "%s\n", what);
    for (const auto& event : recorder.events) std::fprintf(stderr, "  said: %s\n", event.text.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CRecordingInteraction recorder;
    CScopedUserInteraction install(recorder);
    const std::string path = WriteFuzzInputFile("fuzz.spi", data, size);

    CSignalProcessingInformation read;
    CUserReport readReport;
    const bool whole = read.ReadFromFile(path, readReport);
    ShowUserReport(readReport);
    if (!whole) {
        TraceMessages(recorder);
        RequireMessage(recorder, "CSignalProcessingInformation::ReadFromFile");
    }
    FuzzTrace("  read %s, version %d.%d\n", whole ? "whole" : "in part", read.GetDescription().GetMajorVersion(),
              read.GetDescription().GetMinorVersion());

    const std::string firstPath = path + ".first.spi";
    const std::string secondPath = path + ".second.spi";
    recorder.Clear();
    if (!read.WriteToFile(firstPath, CShownReport())) {
        if (whole) Fail("a setup read whole cannot be written", recorder);
        RequireMessage(recorder, "CSignalProcessingInformation::WriteToFile");
        return 0;
    }
    recorder.Clear();
    CSignalProcessingInformation again;
    CUserReport againReport;
    const bool readBack = again.ReadFromFile(firstPath, againReport);
    ShowUserReport(againReport);
    if (!whole) return 0;
    if (!readBack) {
        std::fprintf(stderr, "%s (%s)\n----\n", ReadWholeFile(firstPath).c_str(), firstPath.c_str());
        Fail("a setup read whole and written by this program (above) does not read back:", recorder);
    }
    if (!again.WriteToFile(secondPath, CShownReport())) Fail("a setup read back cannot be written again", recorder);
    const std::string first = ReadWholeFile(firstPath);
    const std::string second = ReadWholeFile(secondPath);
    if (first != second) {
        std::fprintf(stderr, "a setup read back from our own file writes differently:\n%s\n----\n%s\n", first.c_str(),
                     second.c_str());
        std::abort();
    }
    return 0;
}
