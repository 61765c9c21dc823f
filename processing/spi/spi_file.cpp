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
    // The algorithms append their sections one by one; they write into a file beside the
    // target, which replaces the target only when every section was written. The file is the
    // writer's own (a name nothing could be planted at), made before anything opens it by name.
    std::string temporary;
    {
        errno = 0;
        const int fd = CreateTemporaryFor(path, false, 0666, temporary);
        if (fd < 0) {
            report.FileError("Error occurred opening file ", path, FileExceptionCauseFromErrno(errno != 0 ? errno : EACCES));
            return false;
        }
        std::ostringstream head;
        head << kBanner << kWrittenMajor << '.' << kWrittenMinor << ")\n\n"
             << kGeneralSection << '\n'
             << m_phaseCorrectionMethod << '\n'
             << m_resolutionIndex << '\n';
        const std::string text = head.str();
        const bool wrote = WriteAll(fd, text.data(), text.size());
        if (::close(fd) != 0 || !wrote) {
            std::remove(temporary.c_str());
            report.FileError("Error occurred writing file ", path, kFileHardIO);
            return false;
        }
    }
    const bool written = WriteAlgorithmSections(temporary, report);
    if (!written) {
        std::remove(temporary.c_str());
        return false;
    }
    std::ifstream in(temporary, std::ios::in | std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    in.close();
    std::remove(temporary.c_str());
    if (!WriteFileAtomically(path, ToSpiLineEnds(content.str()))) {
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
