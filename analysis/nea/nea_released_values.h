#pragma once
// The noise, bias and slope of each region of the frames whose outputs a run's NEA results let go
// of, one frame after another, kept for the export of the run. The latest frames stay in memory;
// each time kFramesInMemory of them have gathered they go, as fixed-size records, to a scratch
// file of the object's own: an unnamed file (O_TMPFILE) in the temporary folder ($TMPDIR, else
// /tmp). No name reaches it, so nothing can be planted at it or find it, and its space goes back
// with its descriptor, also when the process is killed. When the file cannot be made or written
// (no temporary folder, a file system without unnamed files, a full disk) the values stay in
// memory, where they are read back from just the same, and the file is tried again after the
// next kFramesInMemory frames: nothing is lost and nobody is told.
//
// A record: u32 the number of values the frame has (0 when it had no output), 4 zero bytes,
// then that many noise, bias and slope triples (three f64 each), the rest of the record zero.
// Every record of the file has room for the most regions a frame had when the file was made.

#include "analysis/nea/nea_noise_parameters.h"

#include <cstdint>
#include <deque>
#include <functional>

class CNeaReleasedValues {
public:
    static constexpr int kFramesInMemory = 256;

    CNeaReleasedValues() = default;
    ~CNeaReleasedValues();
    CNeaReleasedValues(const CNeaReleasedValues&) = delete;
    CNeaReleasedValues& operator=(const CNeaReleasedValues&) = delete;

    // Adds the next frame: regions 0 .. regions - 1 of the output (a region the output lacks as
    // zeros); no values when the output is null.
    void Append(const CNeaNoiseOutput* output, int regions);

    // Frames appended; frame j counts from 0.
    int GetFrameCount() const { return m_inFile + GetFramesInMemory(); }
    // Frames whose values are held in memory (the others are in the scratch file).
    int GetFramesInMemory() const { return static_cast<int>(m_starts.size()); }
    // Frames in the scratch file.
    int GetFramesInFile() const { return m_inFile; }

    // Hands frames first .. last (clipped to those appended) to visit in order, with their
    // values and how many there are (0: the frame had no output). False when the scratch file
    // could not be read back (visit has then seen the frames before the one that failed).
    using Visitor = std::function<void(int frame, const CNeaNoiseRegionOutput* values, int count)>;
    bool Visit(int first, int last, const Visitor& visit) const;

private:
    // Writes the frames in memory to the file, making it first; those written leave memory.
    void MoveToFile();
    bool OpenFile();

    int m_fd = -1;
    // The triples a record has room for, and its bytes; fixed when the file is made.
    int m_capacity = 0;
    std::size_t m_recordSize = 0;
    int m_inFile = 0;
    // Tried again when this many frames are in memory.
    int m_nextMove = kFramesInMemory;
    // The most regions a frame was appended with.
    int m_mostRegions = 0;

    // The frames in memory: where the values of each begin, counted over all values ever kept in
    // memory, and the values one after another from the m_valuesGone-th on.
    std::deque<uint64_t> m_starts;
    std::deque<CNeaNoiseRegionOutput> m_values;
    uint64_t m_valuesGone = 0;
    // The values of frame n in memory: m_values[first .. first + count).
    std::size_t FirstInMemory(std::size_t n) const { return static_cast<std::size_t>(m_starts[n] - m_valuesGone); }
    uint32_t CountInMemory(std::size_t n) const;
};
