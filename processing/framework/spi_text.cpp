/*
 * Reads setup text line by line and collects appended sections for writing. The readers build on
 * ReadSpiLine, which tells an ordinary end (end and fail bits) from an over-long line (fail bit
 * alone); SpiStreamFailed relies on that difference. For writing, OpenSpiFileForAppending gives a
 * CSpiAppendStream either the descriptor registered for the path by a CSpiScratchFile or one it
 * opens itself. Text then gathers in memory until a flush or close. The registry is shared between
 * threads under one mutex.
 */
#include "processing/framework/spi_text.h"

#include "platform/file_writer.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"

#include <cctype>
#include <map>
#include <mutex>
#include <unistd.h>
#include <cerrno>

namespace {
const char kOpenError[] = "Error occurred opening file ";

} // namespace

bool ReadSpiLine(std::istream& in, std::string& line, std::size_t limit)
{
    line.clear();
    if (!in.good()) return false;
    // The true argument keeps leading blanks, which belong to the line.
    std::istream::sentry guard(in, true);
    if (!guard) return false;
    std::streambuf* buffer = in.rdbuf();
    bool any = false;
    for (;;) {
        // Reading the buffer directly leaves the stream's state bits alone, so the code below sets
        // them by hand.
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            // A last line without a feed still counts: it sets only the end bit, and the next call
            // returns false.
            if (!any) in.setstate(std::ios::failbit);
            break;
        }
        any = true;
        if (c == '\n') break;
        // With limit 1023, a 1024th character is accepted only if it is a carriage return, and a
        // 1025th fails at once, so memory stays bounded.
        line.push_back(static_cast<char>(c));
        // One more character than the limit is allowed for a carriage return before the feed.
        if (line.size() > limit + 1 || (line.size() == limit + 1 && line.back() != '\r')) {
            in.setstate(std::ios::failbit);
            line.clear();
            return false;
        }
    }
    // Every carriage return at the end goes (a file converted to CR LF twice ends its lines with
    // two): a text that ended in one would be written back as a line of its own ending and read
    // back without it, so what was read would change each time it is saved.
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > limit) {
        in.setstate(std::ios::failbit);
        line.clear();
        return false;
    }
    // An empty line returns true with empty text, since its feed already set the flag.
    return any;
}

long FindOverlongSpiLine(std::istream& in, std::size_t limit)
{
    std::string line;
    long number = 0;
    for (;;) {
        ++number;
        if (ReadSpiLine(in, line, limit)) continue;
        // At the ordinary end the end bit is set and the result is 0; an over-long line stops the
        // loop before the end bit is set, so its number is returned.
        return SpiStreamFailed(in) && !in.bad() ? number : 0;
    }
}

bool SkipSpiLine(std::istream& in)
{
    std::string rest;
    return ReadSpiLine(in, rest);
}

bool FindSpiSection(std::istream& in, const std::string& sectionName)
{
    std::string line;
    // A match leaves the stream just past the heading, ready for the section's first line. The
    // search only goes forward.
    while (ReadSpiLine(in, line))
        if (line == sectionName) return true;
    return false;
}

bool IsSpiSectionHeading(const std::string& line)
{
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    std::size_t begin = 0, end = line.size();
    while (begin < end && blank(line[begin])) ++begin;
    while (end > begin && blank(line[end - 1])) --end;
    // The length test comes first because a blank line has begin equal to end, and end - 1 could
    // then wrap around.
    return end - begin >= 2 && line[begin] == '[' && line[end - 1] == ']';
}

bool ReadSpiTextLine(std::istream& in, std::string& line, std::size_t limit)
{
    if (!ReadSpiLine(in, line, limit)) return false;
    if (!IsSpiSectionHeading(line)) return true;
    in.setstate(std::ios::failbit);
    line.clear();
    return false;
}

bool CheckSpiCount(long count, long minimum, long maximum, const std::string& subject, const std::string& rule,
                   CUserReport& report)
{
    if (count >= minimum && count <= maximum)
        return true;
    report.Box("Read " + std::to_string(count) + " as the number of " + subject + ". " + rule);
    return false;
}

bool SpiStreamFailed(const std::istream& in)
{
    return in.bad() || (in.fail() && !in.eof());
}

std::string ToSpiLineEnds(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Looks back in the input, not the output: "a\r\nb\n" becomes "a\r\nb\r\n", and converting
        // that again changes nothing.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

bool OpenSpiFileForReading(const std::string& path, std::ifstream& in, CUserReport& report)
{
    // Cleared so that a stale error is not reported; a failed open that sets none is reported as
    // ENOENT.
    errno = 0;
    in.open(path, std::ios::in | std::ios::binary);
    if (in.is_open()) return true;
    report.FileError(kOpenError, path, FileExceptionCauseFromErrno(errno != 0 ? errno : ENOENT));
    return false;
}

namespace {

std::mutex gScratchMutex;
// Descriptors by path. The key is the exact text, so another spelling of the same path is not
// found. Hold gScratchMutex around each use.
std::map<std::string, int>& ScratchFiles()
{
    static std::map<std::string, int> files;
    return files;
}

} // namespace

CSpiScratchFile::CSpiScratchFile(std::string path, int fd) : m_path(std::move(path))
{
    std::lock_guard lock(gScratchMutex);
    // Keep one object per path at a time: a second would replace this descriptor, and the first
    // one destroyed erases the entry.
    ScratchFiles()[m_path] = fd;
}

CSpiScratchFile::~CSpiScratchFile()
{
    std::lock_guard lock(gScratchMutex);
    ScratchFiles().erase(m_path);
}

// The base is constructed before m_buffer, so it starts with none; rdbuf then attaches the member
// and clears the bad bit that the null buffer set.
CSpiAppendStream::CSpiAppendStream() : std::ostream(nullptr) { rdbuf(&m_buffer); }

CSpiAppendStream::~CSpiAppendStream()
{
    // A write failure here can no longer be seen; call close() first and test the stream when the
    // outcome matters.
    if (is_open()) close();
}

void CSpiAppendStream::close()
{
    if (!is_open()) {
        setstate(std::ios::failbit);
        return;
    }
    if (m_buffer.pubsync() != 0) setstate(std::ios::badbit);
    // Only a descriptor opened for this stream is closed; the scratch file's stays open for the
    // next section.
    if (m_buffer.owned && ::close(m_buffer.fd) != 0) setstate(std::ios::badbit);
    m_buffer.fd = -1;
    m_buffer.owned = false;
}

CSpiAppendStream::Buffer::int_type CSpiAppendStream::Buffer::overflow(int_type c)
{
    // No put area is ever set, so single characters arrive here one by one and join the held text.
    if (fd < 0) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) held += traits_type::to_char_type(c);
    return traits_type::not_eof(c);
}

std::streamsize CSpiAppendStream::Buffer::xsputn(const char* s, std::streamsize n)
{
    if (fd < 0) return 0;
    held.append(s, static_cast<std::size_t>(n));
    return n;
}

int CSpiAppendStream::Buffer::sync()
{
    if (fd < 0) return -1;
    if (held.empty()) return 0;
    const bool written = WriteAll(fd, held.data(), held.size());
    // Dropped even after a failed write, so a later flush does not send the same text again.
    held.clear();
    return written ? 0 : -1;
}

bool OpenSpiFileForAppending(const std::string& path, CSpiAppendStream& out, CUserReport& report)
{
    // Finishes the previous file before its descriptor is overwritten, then resets the state bits
    // for the new one.
    if (out.is_open()) out.close();
    out.clear();
    {
        std::lock_guard lock(gScratchMutex);
        const auto scratch = ScratchFiles().find(path);
        if (scratch != ScratchFiles().end()) {
            out.m_buffer.fd = scratch->second;
            // Marked as not owned, so close() writes the section but leaves the descriptor open.
            out.m_buffer.owned = false;
            return true;
        }
    }
    errno = 0;
    EAppendRefusal refusal = EAppendRefusal::None;
    const int fd = OpenForAppending(path, 0666, refusal);
    if (fd >= 0) {
        out.m_buffer.fd = fd;
        out.m_buffer.owned = true;
        return true;
    }
    // A refusal that leaves errno at zero is reported as EACCES.
    const int error = errno != 0 ? errno : EACCES;
    report.FileError(kOpenError, path, FileExceptionCauseFromErrno(error));
    return false;
}
