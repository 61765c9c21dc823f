/*
 * Checks interferogram files for a training list and trains one CPNN on that list.
 * AddPnnTrainingFile reads only a file's header and keeps the list sorted, with one point count
 * for all its files. TrainPnn first checks the settings, then builds the engine, feeds it every
 * listed file in order and writes the weight file last, so a refusal on the way leaves no new
 * weight file. Messages of the checks, the SPC reader and the engine end up in the caller's report
 * in the order they arose.
 */
#include "analysis/pnn/pnn_training.h"

#include "analysis/pnn/pnn.h"
#include "core/spectra/spc_file.h"
#include "core/util/double_vector.h"
#include "core/util/file.h"
#include "core/util/out_of_memory.h"
#include "core/util/string_printf.h"
#include "platform/status_reporting.h"
#include "platform/user_report.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <new>

namespace {
// The extension is what follows the last dot, provided that dot comes after the last slash of
// either kind: "run.1/data" has none. The path's extension is lowered before the comparison, so
// the one asked for must be given in lower case, without the dot.
bool HasExtension(const std::string& path, const char* extension)
{
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == extension;
}

std::string DifferentCountText(const std::string& path, unsigned count, unsigned expected)
{
    return "Invalid Selection! The file " + path + StringPrintf("(%u)", count) +
           " has a different number of interferogram points than the previous selections" +
           StringPrintf("(%u)", expected);
}

// Opens an SPC file for shared reading and reads its header; false after the reader's message
// (or, when it does not open, the file-error box).
bool OpenSpcHeader(const std::string& path, CFile& file, CSpcFileHeader& header, CUserReport& report)
{
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary, &error)) {
        report.FileError("Error occurred opening file ", path, error.m_cause);
        return false;
    }
    // Open reports its failure through the error object, while reading throws; both become a
    // file-error box, so callers need only the bool.
    try {
        if (header.Read(file, path, report) != 0) return false;
    } catch (const CFileException& e) {
        report.FileError("Error occurred reading file ", path, e.m_cause);
        return false;
    }
    return true;
}
} // namespace

bool AddPnnTrainingFile(CPnnTrainingValues& values, const std::string& path, CUserReport& report)
{
    if (!HasExtension(path, "spc")) {
        report.Box(path + " is an unsupported file type. Select '.spc'  files only");
        return false;
    }
    CFile file;
    CSpcFileHeader header;
    if (!OpenSpcHeader(path, file, header, report)) return false;
    // The header is all that is needed here; TrainPnn opens the file again for the samples.
    file.Abort();
    if (header.GetYType() != 1) {
        report.Box("Invalid Selection! The file " + path + " is not an interferogram");
        return false;
    }
    // The count is taken over whenever the list is empty, not just once, so a list that has been
    // emptied can start again with files of another length. The comparison below then passes
    // trivially for that first file.
    if (values.trainingFiles.empty()) values.trainingPointCount = static_cast<int>(header.GetPointCount());
    if (static_cast<int>(header.GetPointCount()) != values.trainingPointCount) {
        report.Box(DifferentCountText(path, header.GetPointCount(), static_cast<unsigned>(values.trainingPointCount)));
        return false;
    }
    // The insertion point found by upper_bound keeps the list sorted without sorting it again. A
    // path that is already listed is not refused; it goes in behind its equal.
    values.trainingFiles.insert(std::upper_bound(values.trainingFiles.begin(), values.trainingFiles.end(), path), path);
    return true;
}

bool TrainPnn(const CPnnTrainingValues& values, CUserReport& report, CMemoryPool* pool)
{
    if (values.trainingFiles.empty()) {
        report.Box("Training files must be selected prior to training PNN");
        return false;
    }
    // An end index equal to the point count passes. With the default end of 28671, files of 28671
    // points are accepted and files of 28670 are refused.
    if (values.trainingPointCount < values.samplingEnd) {
        // The count is held at zero or above before the cast, since a negative int would print as
        // a huge unsigned number.
        report.Box("Lower the ending sample index of the sampling filter. The files selected only have" +
                    StringPrintf(" %u ", static_cast<unsigned>(std::max(values.trainingPointCount, 0))) + "samples");
        return false;
    }
    // Only a reversed window is refused; equal start and end pass, and the same holds for the
    // region below.
    if (values.samplingEnd < values.samplingStart) {
        report.Box("The sampling filter starting point must be less than the ending point");
        return false;
    }
    if (values.regionEnd < values.regionStart) {
        report.Box("The processing region must be incremental");
        return false;
    }
    // What the engine cannot hold or name is refused before anything is read.
    if (static_cast<int>(values.trainingFiles.size()) > CPNN::kMaxTrainingSets) {
        report.Box(StringPrintf("%u training files are selected; a PNN weight file holds at most 20.",
                             static_cast<unsigned>(values.trainingFiles.size())));
        return false;
    }
    // The path fields start out holding the dialog's prompt texts, so a prompt counts as no
    // choice, just like an empty path.
    if (values.weightsPath.empty() || values.weightsPath == CPnnTrainingValues::kNoWeightsFile) {
        report.Box("Select the weight file to create before training the PNN.");
        return false;
    }
    if (values.firPath.empty() || values.firPath == CPnnTrainingValues::kNoFirFile) {
        report.Box("Select a FIR filter file before training the PNN.");
        return false;
    }

    std::vector<float> samples;
    try {
        // One buffer serves all the files. The loop below overwrites every element, because a file
        // with fewer samples is refused before its values are copied.
        samples.assign(static_cast<std::size_t>(values.trainingPointCount), 0.0f);
    } catch (const std::bad_alloc&) {
        report.Box("Memory allocation error in PNN");
        return false;
    }
    // An engine that cannot get its memory ends the training with the box that says where,
    // instead of leaving the dialog through an exception.
    std::unique_ptr<CPNN> made;
    try {
        made = std::make_unique<CPNN>(values.weightsPath, values.firPath, values.regionStart, values.regionEnd,
                                      values.samplingStart, values.samplingEnd, values.trainingPointCount, pool);
    } catch (const std::bad_alloc& shortage) {
        AppendCarriedReport(shortage, report);
        report.Box("Memory allocation error in PNN");
        return false;
    }
    CPNN& engine = *made;
    // The engine's messages come before the ones that follow them.
    const auto passOn = [&engine, &report](bool result) {
        // The argument has been evaluated by the time this body runs, so the engine's report
        // already holds the messages of the call being passed on. Clearing it afterwards keeps
        // them from being appended again at the next call.
        report.Append(engine.GetReport());
        engine.GetReport().Clear();
        return result;
    };
    if (!passOn(engine.IsReady())) return false;  // the engine said why
    for (const std::string& path : values.trainingFiles) {
        CFile file;
        CSpcFileHeader header;
        if (!OpenSpcHeader(path, file, header, report)) return false;
        // The type and the point count are tested again because the file may have changed since it
        // was added, and because the values can be filled without AddPnnTrainingFile.
        if (header.GetYType() != 1) {
            report.Box("Invalid Selection! The file " + path + " is not an interferogram");
            return false;
        }
        if (static_cast<int>(header.GetPointCount()) != values.trainingPointCount) {
            report.Box(DifferentCountText(path, header.GetPointCount(), static_cast<unsigned>(values.trainingPointCount)));
            return false;
        }
        CSpcFile spc(&header);
        if (spc.ReadSubfile(file, path, 1) != 0 || !spc.GetData()) return false;
        const CDoubleVector& data = *spc.GetData();
        // The subfile's real length can differ from the header's count. With 1000 points expected,
        // 1100 values are cut to the first 1000, while 900 give a count of 900 and are refused
        // below.
        const uint32_t count = std::min<uint32_t>(data.GetCount(), static_cast<uint32_t>(values.trainingPointCount));
        if (static_cast<int>(count) != values.trainingPointCount) {
            report.Box(DifferentCountText(path, count, static_cast<unsigned>(values.trainingPointCount)));
            return false;
        }
        // The SPC data are doubles; the engine takes single precision.
        for (uint32_t i = 0; i < count; ++i) samples[i] = static_cast<float>(data[i]);
        if (!passOn(engine.Train(samples.data(), static_cast<int>(count)))) return false;
    }
    // Reached only when every listed file has been accepted, so the weight file never describes
    // part of the list.
    if (!passOn(engine.WriteWeightsFile())) return false;
    report.Box("Current Processing Complete", MessageIcon::Information);
    return true;
}
