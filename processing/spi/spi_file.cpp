// The setup (.spi) file of a CSignalProcessingInformation: the version banner, the general
// parameters, then the section of every algorithm that is selected or always writes one.

#include "processing/spi/signal_processing_information.h"

#include "platform/atomic_file.h"
#include "platform/file_writer.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"
#include "processing/framework/spi_text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <unistd.h>

namespace {
const char kBanner[] = "Script(Version_";
const char kGeneralSection[] = "[GENERAL_PARAMETERS]";
constexpr int kWrittenMajor = 2;
constexpr int kWrittenMinor = 1;

// The leading integer of a text (after blanks); 0 when it does not start with one.
int LeadingInteger(const std::string& text)
{
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

// The next integer of the stream and the rest of its line; false (value unchanged) when the
// stream holds no number there.
bool ReadIntegerLine(std::istream& in, int& value)
{
    int read = 0;
    in >> read;
    if (in.fail()) return false;
    value = read;
    SkipSpiLine(in);
    return true;
}
} // namespace

bool CSignalProcessingInformation::WriteToFile(const std::string& path, CUserReport& report)
{
    // The algorithms append their sections one by one to a scratch file beside the target, the
    // writer's own, which they reach through the descriptor made for it (CSpiScratchFile), never
    // by its name; the whole then replaces the target only when every section was written.
    std::string temporary;
    errno = 0;
    const int fd = CreateTemporaryFor(path, true, 0666, temporary);
    if (fd < 0) {
        report.FileError("Error occurred opening file ", path, FileExceptionCauseFromErrno(errno != 0 ? errno : EACCES));
        return false;
    }
    const SFileIdentity identity = GetFileIdentity(fd);
    auto discard = [&] {
        RemoveOwnTemporary(temporary, identity);
        ::close(fd);
    };
    std::ostringstream head;
    head << kBanner << kWrittenMajor << '.' << kWrittenMinor << ")\n\n"
         << kGeneralSection << '\n'
         << m_phaseCorrectionMethod << '\n'
         << m_resolutionIndex << '\n';
    if (!WriteAll(fd, head.str().data(), head.str().size())) {
        discard();
        report.FileError("Error occurred writing file ", path, kFileHardIO);
        return false;
    }
    bool written = false;
    {
        const CSpiScratchFile scratch(temporary, fd);
        written = WriteAlgorithmSections(temporary, report);
    }
    // The sections are read back through the same descriptor.
    std::string content;
    bool read = written;
    for (off_t at = 0; read;) {
        char buffer[8192];
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) read = false;
        if (n <= 0) break;
        content.append(buffer, static_cast<size_t>(n));
        at += n;
    }
    discard();
    if (!written) return false;
    if (!read) {
        report.FileError("Error occurred writing file ", path, kFileHardIO);
        return false;
    }
    if (!WriteFileAtomically(path, ToSpiLineEnds(content))) {
        report.FileError("Error occurred writing file ", path, FileExceptionCauseFromErrno(errno));
        return false;
    }
    return true;
}

bool CSignalProcessingInformation::WriteAlgorithmSections(const std::string& path, CUserReport& report)
{
    bool result = true;
    for (auto& algorithm : m_algorithms) {
        if (!algorithm) continue;
        if (algorithm->IsSelected() || algorithm->AlwaysWriteParameters()) {
            result = algorithm->WriteParameters(path) && result;
            report.Append(algorithm->Report());
            algorithm->Report().Clear();
        }
    }
    return result;
}

bool CSignalProcessingInformation::ReadFromFile(const std::string& path, CUserReport& report)
{
    {
        std::ifstream in;
        if (!OpenSpiFileForReading(path, in, report)) return false;

        std::string line;
        bool found = false;
        long bannerLine = 0;
        while (ReadSpiLine(in, line)) {
            ++bannerLine;
            if (line.find(kBanner) != std::string::npos) {
                found = true;
                break;
            }
        }
        if (!found) {
            std::string text = "The SPI file version banner \"";
            text.append(kBanner).append("\"... was not found in file ").append(path);
            report.Box(text);
            return false;
        }
        // Every section's reader stops at an over-long line, and would stop without a word: one
        // is refused here, by its number.
        const std::streampos afterBanner = in.tellg();
        if (const long overlong = FindOverlongSpiLine(in)) {
            report.Box("Line " + std::to_string(bannerLine + overlong) + " of the setup file " + path +
                       " holds more than " + std::to_string(kSpiLineLimit) +
                       " characters: the lines of a setup file are at most " + std::to_string(kSpiLineLimit) +
                       " characters long.");
            return false;
        }
        in.clear();
        in.seekg(afterBanner);

        const std::string version = line.substr(line.find(kBanner) + sizeof kBanner - 1);
        const std::size_t dot = version.find('.');
        const std::size_t close = dot == std::string::npos ? std::string::npos : version.find(')', dot + 1);
        if (dot == std::string::npos || close == std::string::npos) {
            report.Box("Version number not found in SPI file version banner \"" + line + "\" in file " + path);
            return false;
        }
        m_description.SetVersion(LeadingInteger(version.substr(0, dot)),
                                  LeadingInteger(version.substr(dot + 1, close - dot - 1)));

        if (FindSpiSection(in, kGeneralSection)) {
            // Values that are not numbers, or out of their range, leave the previous ones.
            int method = m_phaseCorrectionMethod;
            if (ReadIntegerLine(in, method) && method >= kPhaseMertz && method <= kPhaseFormanTwoPasses)
                m_phaseCorrectionMethod = method;
            int resolution = m_resolutionIndex;
            if (ReadIntegerLine(in, resolution) && resolution >= 0 && resolution <= kMaxResolutionIndex)
                m_resolutionIndex = resolution;
        }
    }

    bool result = true;
    for (auto& algorithm : m_algorithms) {
        if (!algorithm) continue;
        algorithm->SetValid(false);
        result = algorithm->ReadParameters(path, &m_description) && result;
        report.Append(algorithm->Report());
        algorithm->Report().Clear();
    }
    return result;
}
