#pragma once
// What an existing file holds, known by its first bytes as the station's readers know them, not
// by its name: a results file (its magic), a data file of spectra or interferograms (the IDA
// header the reader accepts), a setup file (its version banner), a macro (a procedure call as
// the first statement) or a remote access definition file (its magic). The output check uses it
// before a file is replaced: data of another kind is not replaced without a question.

#include <string>

enum class EStoredData {
    kNone,          // anything else: text, an empty or short file, a missing one, a folder
    kResults,
    kData,          // .dat and .bgd alike: the reader tells them only by their name
    kSetup,
    kMacro,
    kRemoteAccess,
};

struct SStoredData {
    EStoredData kind = EStoredData::kNone;
    // A data file's kind (the data-type byte of its header: 0 interferogram .. 4 arbitrary
    // spectrum); -1 for the other kinds.
    int dataType = -1;

    bool operator==(const SStoredData&) const = default;
    bool IsKept() const { return kind != EStoredData::kNone; }
};

// What the file at path (relative to folder, the current folder when empty) holds. Links are
// followed; only the first bytes are read.
SStoredData StoredDataOf(const std::string& path, const std::string& folder = {});
// What the first bytes of a file hold (the rest of the file unseen).
SStoredData StoredDataOfBytes(const std::string& bytes);

// The words for it in a message: "a results file", "an absorbance data file", "a setup file",
// "a macro", "a remote access definition file"; empty for kNone.
std::string DescribeStoredData(const SStoredData& data);
