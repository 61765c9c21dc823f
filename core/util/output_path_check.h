#pragma once
// The one check every output file passes before it is created, emptied, renamed over or
// appended to: a run, a conversion, an export, an averaging file or a summary never writes over
// a file it reads (or another file it writes), and never replaces a device, a FIFO, a socket or a
// folder with a regular file.
//
//     CUserReport report;
//     if (!CheckOutputPath({"text file", textPath}, {{"results file", resultsPath}}, "", "A conversion", report))
//         ... show the report; nothing was touched ...
//
// The caller names each file as its message should ("results file", "background file", ...);
// the refusal is one message that names both paths.

#include <string>
#include <vector>

class CUserReport;

// A file of a run, with the words that name it in a message.
struct SNamedFile {
    std::string label;
    std::string path;
};

// The two paths name one file: when both exist, one device and inode (a link, "..", a hard link
// all count); otherwise the same path once made absolute against folder (the current folder when
// empty) and resolved as far as it exists. Empty paths name nothing.
bool NameSameFile(const std::string& a, const std::string& b, const std::string& folder = {});

// What stands at the path when it is not a regular file or nothing: "a directory", "a device",
// "a FIFO", "a socket" or "a special file"; empty otherwise. Links are followed.
std::string SpecialFileKind(const std::string& path, const std::string& folder = {});

// The output may be written: it is no special file and names none of the others. Otherwise one
// box in the report naming both paths ("<writer> does not write over it: choose another path.")
// and false. An output without a path passes (nothing will be written).
[[nodiscard]] bool CheckOutputPath(const SNamedFile& output, const std::vector<SNamedFile>& others,
                                   const std::string& folder, const std::string& writer, CUserReport& report);
