#pragma once
// What a run last left in each output file it appends to: the file's identity on the disk, its
// length and the frames (or records) its header counted. The next append compares: a file that
// another program cut short, removed or replaced under the run is noticed there, before a
// header that counts what the file no longer holds could be written.

#include <cstdint>
#include <map>
#include <string>

class COutputFileWatch {
public:
    enum EChange { kUnchanged, kShrank, kGone };
    struct CWritten {
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t birth = 0;  // 0: the file system keeps none
        uint64_t length = 0;
        int frames = 0;
    };

    // The file as the run has just written it, written bytes long through the run's own handle.
    // A name that leads to no file of that length no longer leads to the file written (it was
    // removed or another file put there, even before the first append): the next append notices.
    void Remember(const std::string& path, int frames, uint64_t written);
    // What became of the file since it was last remembered (unchanged for a file not known).
    // For a file that shrank, lengthNow receives its length.
    EChange Check(const std::string& path, uint64_t& lengthNow) const;
    // The remembered state of the file; false when it is not known.
    bool Find(const std::string& path, CWritten& written) const;
    // New files (a new run, a rollover, a save elsewhere, a rollback): nothing is remembered.
    void Forget() { m_files.clear(); }

private:
    std::map<std::string, CWritten> m_files;
};

// Whole frames of frameBytes behind a header of headerSize in a file of the length.
inline int64_t WholeFramesIn(uint64_t length, uint64_t headerSize, uint64_t frameBytes)
{
    return length > headerSize && frameBytes > 0 ? static_cast<int64_t>((length - headerSize) / frameBytes) : 0;
}
