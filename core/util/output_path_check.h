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
//
// Beyond the files the caller names, no output goes over a file the station holds open (the
// running macro, the status log, the settings, every open document's inputs: HeldFiles(),
// platform/held_files.h). An existing file that holds data of another kind than the output (a
// results, data, setup, macro or remote access definition file, known by its content:
// core/util/stored_data_kind.h) is replaced only when the user says so; with nobody to ask it is
// kept and the refusal says so. A file of the output's own kind, or text, is replaced as before.

#include "core/util/stored_data_kind.h"

#include <string>
#include <vector>

class CUserReport;
class IUserQuestions;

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

// How an output may replace an existing file that holds data.
struct SReplacing {
    // What the output writes: an existing file that holds the same is replaced as before.
    SStoredData own{};
    // Who is asked before a file of another kind is replaced (Yes replaces it); null when nobody
    // is there to answer (an unattended run, the service): the file is kept.
    IUserQuestions* questions = nullptr;
    // Paths not asked about again (asked about elsewhere, or already agreed to); a Yes adds the
    // output's path. May be null.
    std::vector<std::string>* agreed = nullptr;
    // False: what an existing file holds is not looked at here (the caller asks about it later,
    // before anything is touched).
    bool checkContent = true;
    // True: any existing file is asked about, whatever it holds (text, the output's own kind):
    // an output that replaces only what its own run made (a conversion's text).
    bool anyContent = false;
};

// The output may be written: it is no special file, names none of the others nor a held file,
// and replaces no data of another kind unasked. Otherwise one message in the report naming both
// paths ("<writer> does not write over it: choose another path."), or saying that the existing
// file is kept, and false. An output without a path passes (nothing will be written).
[[nodiscard]] bool CheckOutputPath(const SNamedFile& output, const std::vector<SNamedFile>& others,
                                   const std::string& folder, const std::string& writer, CUserReport& report,
                                   const SReplacing& replacing = {});
