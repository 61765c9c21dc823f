/*
 * Moves raw array memory to and from an open file in bounded chunks and turns file exceptions into
 * report boxes plus a false result. Callers are expected to run the count check first, because the
 * two transfer functions take the byte count as given and cannot tell how large the buffer is. The
 * file position advances with the transfer and is not put back after a failure.
 */
#include "core/util/array_file_io.h"

#include "core/util/file.h"
#include "core/util/string_printf.h"
#include "platform/status_reporting.h"
#include "platform/string_table.h"
#include "platform/user_report.h"

#include <bit>
#include <cstdio>

static_assert(std::endian::native == std::endian::little,
              "array values are stored little-endian and read in place");

namespace {
const CStringTableRegistration kTexts{
    {kTextInsufficientMemory, "Insufficient memory to run application."},
    {kTextErrorReadingFile, "Error occurred reading from file."},
    {kTextErrorWritingFile, "Error occurred writing to file."},
    {kTextIncorrectByteCount, "An incorrect number of bytes were read."},
};
// CFile takes an unsigned count, so a 64-bit size is split into pieces of at most 1 GiB: 2.5 GiB
// goes as 1, 1 and 0.5 GiB.
constexpr uint64_t kChunk = 1u << 30;
} // namespace

bool ReadArrayBytes(CFile& file, void* data, uint64_t bytes, CUserReport& report)
{
    if (!file.IsOpen()) return false;
    try {
        auto* p = static_cast<char*>(data);
        uint64_t done = 0;
        while (done < bytes) {
            unsigned ask = static_cast<unsigned>(std::min(kChunk, bytes - done));
            unsigned got = file.Read(p + done, ask);
            done += got;
            // CFile::Read retries by itself until the request is filled or the file ends, so a
            // smaller result means the end was reached.
            if (got < ask) break;
        }
        if (done != bytes) {
            report.Box(LoadStringResource(kTextErrorReadingFile) + "\n" +
                       LoadStringResource(kTextIncorrectByteCount));
            return false;
        }
    } catch (const CFileException& e) {
        report.FileError(LoadStringResource(kTextErrorReadingFile), "NO FILE", e.m_cause);
        return false;
    }
    return true;
}

bool WriteArrayBytes(CFile& file, const void* data, uint64_t bytes, CUserReport& report)
{
    if (!file.IsOpen()) return false;
    try {
        const auto* p = static_cast<const char*>(data);
        for (uint64_t done = 0; done < bytes;) {
            unsigned n = static_cast<unsigned>(std::min(kChunk, bytes - done));
            file.Write(p + done, n);
            // Write returns no count: it either takes all n bytes or throws.
            done += n;
        }
    } catch (const CFileException& e) {
        report.FileError(LoadStringResource(kTextErrorWritingFile), "NO FILE", e.m_cause);
        return false;
    }
    return true;
}

bool CheckArrayCount(uint64_t requested, uint64_t count, bool reading, CUserReport& report)
{
    // Equal counts pass, and so does a request for zero values.
    if (requested <= count) return true;
    report.Box(LoadStringResource(reading ? kTextErrorReadingFile : kTextErrorWritingFile)
               + StringPrintf("\n%llu values were asked for; the array holds %llu.",
                              static_cast<unsigned long long>(requested), static_cast<unsigned long long>(count)));
    return false;
}
