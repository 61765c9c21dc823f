/*
 * Keeps the region values of every appended frame, the older frames in a scratch file and the
 * newer ones in two deques. Append adds to the memory side and calls MoveToFile once enough frames
 * have gathered; MoveToFile packs them into records and drops them from the deques only after
 * their write has succeeded. Visit reads the file part first, then the memory part. Frame j is
 * record j while j is below m_inFile, and entry j - m_inFile of m_starts otherwise, so frames may
 * leave memory only from the front and in order.
 */
#include "analysis/nea/nea_released_values.h"

#include "core/util/record_layout.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {
constexpr std::size_t kScratchHeadSize = 8;
constexpr std::size_t kScratchTripleSize = 24;
constexpr record_layout::Number<uint32_t> kScratchValueCount{0};
static_assert(kScratchValueCount.Where().offset + kScratchValueCount.Where().width <= kScratchHeadSize);
constexpr auto kScratchTripleFields = record_layout::Fields<kScratchTripleSize>(
    record_layout::Member(record_layout::Number<double>{0}, &CNeaNoiseRegionOutput::noise),
    record_layout::Member(record_layout::Number<double>{8}, &CNeaNoiseRegionOutput::bias),
    record_layout::Member(record_layout::Number<double>{16}, &CNeaNoiseRegionOutput::slope));
static_assert(kScratchTripleFields.FitAndDoNotOverlap());

// Writes the whole range or returns false. pwrite may take fewer bytes than asked, so the loop
// goes on where it stopped: of 100 bytes at offset 800 with 60 written, the next call gets 40 at
// 860.
bool WriteScratchAt(int fd, const uint8_t* data, std::size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

bool ReadScratchAt(int fd, uint8_t* data, std::size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pread(fd, data, size, offset);
        if (n < 0 && errno == EINTR) continue;
        // pread returns 0 at the end of the file, so a range that runs past it fails instead of
        // leaving the rest of the buffer unfilled.
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}
} // namespace

CNeaReleasedValues::~CNeaReleasedValues()
{
    if (m_fd >= 0) ::close(m_fd);
}

uint32_t CNeaReleasedValues::CountInMemory(std::size_t n) const
{
    // The last frame has no next start; its end is the total of values ever kept. With 768 values
    // gone and 3 in memory that is 771.
    const uint64_t end = n + 1 < m_starts.size() ? m_starts[n + 1] : m_valuesGone + m_values.size();
    return static_cast<uint32_t>(end - m_starts[n]);
}

void CNeaReleasedValues::Append(const CNeaNoiseOutput* output, int regions)
{
    regions = std::max(regions, 0);
    m_mostRegions = std::max(m_mostRegions, regions);
    // The start is noted for a null output too, so the frame keeps its number and gets a count of
    // 0.
    m_starts.push_back(m_valuesGone + m_values.size());
    if (output)
        for (int i = 0; i < regions; ++i) {
            const CNeaNoiseRegionOutput* v = output->GetRegionOutput(i);
            m_values.push_back(v ? *v : CNeaNoiseRegionOutput());
        }
    if (GetFramesInMemory() >= m_nextMove) MoveToFile();
}

bool CNeaReleasedValues::OpenFile()
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) return false;
    // O_EXCL: the file can never be given a name (linkat), it lives and dies with the descriptor.
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    m_fd = fd;
    m_capacity = m_mostRegions;
    // With 3 regions a record takes 8 + 24 * 3 = 80 bytes, so record 256 starts at byte 20480.
    m_recordSize = kScratchHeadSize + kScratchTripleSize * static_cast<std::size_t>(m_capacity);
    return true;
}

void CNeaReleasedValues::MoveToFile()
{
    if (m_fd >= 0 || OpenFile()) {
        std::vector<uint8_t> block;
        while (!m_starts.empty()) {
            // A block of frames that fit the records. A frame with more regions than a record
            // holds stays in memory, and those after it with it.
            std::size_t frames = 0;
            while (frames < m_starts.size() && frames < static_cast<std::size_t>(kFramesInMemory) &&
                   CountInMemory(frames) <= static_cast<uint32_t>(m_capacity))
                ++frames;
            if (frames == 0) break;
            block.assign(frames * m_recordSize, 0);
            for (std::size_t f = 0; f < frames; ++f) {
                uint8_t* record = block.data() + f * m_recordSize;
                const uint32_t count = CountInMemory(f);
                const std::size_t first = FirstInMemory(f);
                kScratchValueCount.Put(record, count);
                for (uint32_t i = 0; i < count; ++i)
                    kScratchTripleFields.Write(m_values[first + i], record + kScratchHeadSize + kScratchTripleSize * i);
            }
            // A write cut short leaves a part of the block behind the last whole one: the next
            // attempt writes over it.
            if (!WriteScratchAt(m_fd, block.data(), block.size(), static_cast<off_t>(m_inFile) * static_cast<off_t>(m_recordSize)))
                break;
            // Must be taken before the erase below, since it needs the start of the first frame
            // that stays.
            const std::size_t values = frames < m_starts.size() ? FirstInMemory(frames) : m_values.size();
            m_inFile += static_cast<int>(frames);
            m_starts.erase(m_starts.begin(), m_starts.begin() + static_cast<std::ptrdiff_t>(frames));
            m_values.erase(m_values.begin(), m_values.begin() + static_cast<std::ptrdiff_t>(values));
            // The remaining starts are not rewritten; raising the base by the values removed keeps
            // FirstInMemory right. After 768 values have left, a start of 768 gives index 0.
            m_valuesGone += values;
        }
    }
    // Set after success and failure alike: a failed move at 256 frames is tried again at 512, not
    // on every Append.
    m_nextMove = GetFramesInMemory() + kFramesInMemory;
}

bool CNeaReleasedValues::Visit(int first, int last, const Visitor& visit) const
{
    first = std::max(first, 0);
    last = std::min(last, GetFrameCount() - 1);
    int frame = first;
    std::vector<uint8_t> block;
    std::vector<CNeaNoiseRegionOutput> values(static_cast<std::size_t>(m_capacity));
    while (frame <= last && frame < m_inFile) {
        // Reads at most kFramesInMemory records at a time, ending at the last frame wanted or the
        // last in the file. With last 599, 512 frames in the file and frame 256, this is 511 - 256
        // + 1 = 256.
        const int frames = std::min({last, m_inFile - 1, frame + kFramesInMemory - 1}) - frame + 1;
        block.resize(static_cast<std::size_t>(frames) * m_recordSize);
        if (!ReadScratchAt(m_fd, block.data(), block.size(), static_cast<off_t>(frame) * static_cast<off_t>(m_recordSize)))
            return false;
        for (int f = 0; f < frames; ++f) {
            const uint8_t* record = block.data() + static_cast<std::size_t>(f) * m_recordSize;
            const uint32_t count = kScratchValueCount.Get(record);
            // The buffer holds m_capacity triples, so the count is checked before the loop fills
            // it.
            if (count > static_cast<uint32_t>(m_capacity)) return false;
            for (uint32_t i = 0; i < count; ++i)
                kScratchTripleFields.Read(record + kScratchHeadSize + kScratchTripleSize * i, values[i]);
            visit(frame + f, values.data(), static_cast<int>(count));
        }
        frame += frames;
    }
    for (; frame <= last; ++frame) {
        const std::size_t n = static_cast<std::size_t>(frame - m_inFile);
        const uint32_t count = CountInMemory(n);
        const std::size_t at = FirstInMemory(n);
        // A deque is not contiguous, so the values are copied into the vector to give visit one
        // plain array. The vector is reused, and the pointer holds a frame's values only during
        // its call.
        values.assign(m_values.begin() + static_cast<std::ptrdiff_t>(at),
                      m_values.begin() + static_cast<std::ptrdiff_t>(at + count));
        visit(frame, values.data(), static_cast<int>(count));
    }
    return true;
}
