#pragma once
// Reading and writing the raw values of the numeric arrays, with the messages they share.

#include <cstdint>

class CFile;
class CUserReport;

// Reads bytes at the file's position. A closed file gives false without a message; a short
// read or a file exception puts the read error box into the report and gives false.
bool ReadArrayBytes(CFile& file, void* data, uint64_t bytes, CUserReport& report);
// Writes bytes at the file's position; a file exception puts the write error box into the report.
bool WriteArrayBytes(CFile& file, const void* data, uint64_t bytes, CUserReport& report);
// Refuses a value count larger than the array (an error box naming the counts, in the report).
bool CheckArrayCount(uint64_t requested, uint64_t count, bool reading, CUserReport& report);

// Ids of the shared texts.
enum : unsigned {
    kTextInsufficientMemory = 59142,
    kTextErrorReadingFile = 59220,
    kTextErrorWritingFile = 59221,
    kTextIncorrectByteCount = 59222,
};
