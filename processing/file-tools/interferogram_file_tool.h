#pragma once
// Interferogram files of lower resolution from one interferogram file: for each chosen
// resolution one IDA file whose frames are the chosen input frames cut to that resolution's
// point count (the leading samples). Progress and Stop go through a CCallback: Progress(done,
// total) is called after each frame written, with done and total counted in frames over all
// outputs. What the user is to be told goes into a CUserReport, in the order it arises; nothing
// here shows it.

#include "processing/file-tools/tool_checks.h"

#include <array>
#include <string>
#include <vector>

class CCallback;
class CUserReport;
class IUserQuestions;

struct SInterferogramFileRequest {
    std::string inputPath;
    std::string outputPath;                     // as chosen
    std::array<bool, 7> resolutions {};         // 0.5, 1, 2, 4, 8, 16, 32 cm-1
    int first = 1;                              // 1-based frame range
    int last = 1;
};

// What an input header says, as the dialog shows it.
struct SInterferogramInputInfo {
    bool ok = false;
    int resolutionClass = 0;    // 0 ... 6
    int frameCount = 0;
};

// Reads the input's header. Reports "Error occurred opening file " + "\n\n" + path when it does
// not open; a header that cannot be read adds the reader's messages.
SInterferogramInputInfo ReadInterferogramInputInfo(const std::string& path, CUserReport& report);

// The checks of Create in order: a refusal's message goes to the report, whether to replace an
// existing output is asked. Passing them means the run may start.
SToolCheck CheckInterferogramRequest(const SInterferogramFileRequest& request, CUserReport& report,
                                     IUserQuestions& questions);

enum class EToolOutcome { Completed, Stopped, Failed };

struct SInterferogramFileResult {
    std::string path;
    int framesHeld = 0;     // frames in the file, as its header says
    int framesWanted = 0;
};

struct SInterferogramRunResult {
    EToolOutcome outcome = EToolOutcome::Completed;
    std::vector<SInterferogramFileResult> files;    // every file created, in resolution order
    int framesWritten = 0;
};

// The run (after the checks): "Creating <name>" for each output, "Interferogram file(s)
// created" at the end, or "Error while creating interferogram file." when a file fails or Stop
// is pressed. A file cut short keeps a header that counts the frames it holds, and the status
// says so.
SInterferogramRunResult RunCreateInterferogramFiles(const SInterferogramFileRequest& request, CCallback& callback,
                                                    CUserReport& report);
