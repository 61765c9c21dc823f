#pragma once
// Reading and writing the text of setup (.spi) files: lines of at most 1023 characters ended by
// a line feed (a carriage return before it is dropped), sections found by their whole name
// line, and the opening of the file with the file-error box on failure. Every reader here
// stops at an over-long line by failing the stream, so no loop over lines can run forever.

#include "platform/user_report.h"

#include <cstddef>
#include <fstream>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>

constexpr std::size_t kSpiLineLimit = 1023;

// Reads the next line without its line end. False at the end of the stream, or when the line
// holds more than limit characters: the stream is then marked failed, so every later read
// fails as well.
bool ReadSpiLine(std::istream& in, std::string& line, std::size_t limit = kSpiLineLimit);
// The number (from 1) of the first line of the rest of the stream that holds more than limit
// characters; 0 when there is none. Reads the stream to its end.
long FindOverlongSpiLine(std::istream& in, std::size_t limit = kSpiLineLimit);
// Drops the rest of the current line.
bool SkipSpiLine(std::istream& in);
// Reads lines from the current position until one is exactly the name (whole line, same
// case). False when the stream ends or fails first.
bool FindSpiSection(std::istream& in, const std::string& sectionName);
// True when the line, blanks around it dropped, starts with '[' and ends with ']': the shape of
// a section heading.
bool IsSpiSectionHeading(const std::string& line);
// Reads a line a section holds as free text (a name, a path). A line shaped as a section heading
// is refused like an over-long one (false, stream failed): a section that kept it would write it
// back inside itself, where it would hide the real section of that name when the file is read.
bool ReadSpiTextLine(std::istream& in, std::string& line, std::size_t limit = kSpiLineLimit);
// A count read from a setup file: true when it lies in minimum..maximum; otherwise the box
// "Read <count> as the number of <subject>. <rule>" goes to the report and the result is false.
[[nodiscard]] bool CheckSpiCount(long count, long minimum, long maximum, const std::string& subject,
                                 const std::string& rule, CUserReport& report);
// True when the stream failed other than by reaching its end.
bool SpiStreamFailed(const std::istream& in);
// The text with every line ended by CR LF, as setup files end their lines: a line feed without
// a carriage return before it gets one. (Sections are written with line feeds alone; the file
// takes this form when it is put in place. Readers accept both.)
std::string ToSpiLineEnds(const std::string& text);

// The setup's scratch file, known by the descriptor the writer made for it: while this lives,
// every append to its path (OpenSpiFileForAppending) writes through that descriptor, so a link
// or another file put at the name meanwhile receives nothing. The descriptor stays the caller's.
class CSpiScratchFile {
public:
    CSpiScratchFile(std::string path, int fd);
    ~CSpiScratchFile();
    CSpiScratchFile(const CSpiScratchFile&) = delete;
    CSpiScratchFile& operator=(const CSpiScratchFile&) = delete;

private:
    std::string m_path;
};

// A section appended to a setup file: what is put in goes to the file at a flush, at close and
// at the end of the stream, in one write each (a failed write fails the stream).
class CSpiAppendStream : public std::ostream {
public:
    CSpiAppendStream();
    ~CSpiAppendStream() override;
    CSpiAppendStream(const CSpiAppendStream&) = delete;
    CSpiAppendStream& operator=(const CSpiAppendStream&) = delete;

    bool is_open() const { return m_buffer.fd >= 0; }
    // Writes what is held and lets go of the file; a failure fails the stream.
    void close();

private:
    friend bool OpenSpiFileForAppending(const std::string& path, CSpiAppendStream& out, CUserReport& report);

    struct Buffer : std::streambuf {
        int fd = -1;
        bool owned = false;  // opened for this stream (not the scratch file's own descriptor)
        std::string held;
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;
        int sync() override;
    };
    Buffer m_buffer;
};

// Open the file (reading: it must exist; appending: for the algorithms' sections in the setup's
// scratch file, which CSignalProcessingInformation::WriteToFile makes through the one writer and
// holds as a CSpiScratchFile: the sections go through its descriptor. Any other path is opened
// without following a link, made when missing, and taken only as a regular file with no other
// name). On failure the file-error box "Error occurred opening file " with the path and the
// cause goes to the report, and the result is false.
[[nodiscard]] bool OpenSpiFileForReading(const std::string& path, std::ifstream& in, CUserReport& report);
[[nodiscard]] bool OpenSpiFileForAppending(const std::string& path, CSpiAppendStream& out, CUserReport& report);
