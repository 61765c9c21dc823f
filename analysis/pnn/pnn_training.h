#pragma once
// The computation of the "Create PNN Weight File" dialog, as plain functions of its values:
// the checks made when a training file is added, and TRAIN.

#include <string>
#include <vector>

class CMemoryPool;
class CUserReport;

struct CPnnTrainingValues {
    static constexpr char kNoWeightsFile[] = "Select a file";
    static constexpr char kNoFirFile[] = "Select a File";

    int trainingPointCount = 0;  // set by the first training file
    std::string firPath = kNoFirFile;
    std::string weightsPath = kNoWeightsFile;
    float regionStart = 790.0f;
    float regionEnd = 800.0f;
    int samplingEnd = 28671;
    int samplingStart = 1500;
    std::vector<std::string> trainingFiles;  // kept sorted by path, as the dialog's list
};

// Adds an interferogram (SPC, y type 1) to the training list when its extension is spc (any
// case), its header reads, and its point count is the list's (the first file sets it). Each
// refusal is a message box in the report; false then, the list unchanged.
bool AddPnnTrainingFile(CPnnTrainingValues& values, const std::string& path, CUserReport& report);

// Trains one PNN on the listed files, writes the weight file and says "Current Processing
// Complete", in the report. Each refusal is a message box there and nothing is written; true
// when the weight file was written. (The dialog keeps its values in the profile after a
// successful training.) The transform's buffers come from pool (none: a pool of its own).
bool TrainPnn(const CPnnTrainingValues& values, CUserReport& report, CMemoryPool* pool = nullptr);
