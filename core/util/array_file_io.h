#pragma once
// Reading and writing the raw values of the numeric arrays, with the messages they share.

#include <cstdint>

class CFile;

// Reads bytes at the file's position. A closed file gives false without a message; a short
// read or a file exception shows the read error box and gives false.
bool ReadArrayBytes(CFile& file, void* data, uint64_t bytes);
// Writes bytes at the file's position; a file exception shows the write error box.
bool WriteArrayBytes(CFile& file, const void* data, uint64_t bytes);
// Refuses a value count larger than the array (an error box naming the counts).
bool CheckArrayCount(uint64_t requested, uint64_t count, bool reading);

// Ids of the shared texts.
enum : unsigned {
    kTextInsufficientMemory = 59142,
    kTextErrorReadingFile = 59220,
    kTextErrorWritingFile = 59221,
    kTextIncorrectByteCount = 59222,
};
