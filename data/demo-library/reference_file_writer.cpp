/*
 * Turns a vector of absorbance values into a one-frame spectrum in memory, then writes its header
 * and its frame through a temporary file. The axis, the scan number and the computed and valid
 * marks are set before the first write, and the file takes its final name only after both writes
 * succeed.
 */
#include "data/demo-library/reference_file_writer.h"

#include "core/spectra/absorbance.h"
#include "core/spectra/data_kind.h"
#include "core/util/double_vector.h"
#include "core/util/file.h"
#include "platform/user_report.h"

#include <cstdio>

bool WriteReferenceAbsorbanceFile(const std::string& path, const CReferenceFileInfo& info,
                                  const std::vector<double>& values)
{
    if (values.empty()) return false;
    CAbsorbance spectrum;
    CProcessingSourceParameters& p = spectrum.GetSourceParameters();
    p.Axis().SetFrequencyAxis(info.resolution, static_cast<int>(values.size()), info.first, kKindAbsorbance);
    p.Acquisition().SetDataKind(kKindAbsorbance);
    // One frame: the last scan declared here matches scan number 1 given below.
    p.Acquisition().SetStopScan(1);
    p.Acquisition().SetFilePath(path);
    p.Acquisition().SetMemoLine1(info.memo);
    if (!spectrum.AllocateData(static_cast<int>(values.size()))) return false;
    CDoubleVector& data = *spectrum.GetData();
    for (size_t i = 0; i < values.size(); ++i) data[static_cast<uint32_t>(i)] = values[i];
    spectrum.SetComputed(1);
    spectrum.SetValid(1);
    spectrum.GetScanHeader().SetScanNumber(1);

    CFile file;
    if (!file.OpenTemporaryFor(path, CFile::modeWrite | CFile::typeBinary)) return false;
    const std::string temporary = file.GetFilePath();
    bool ok = false;
    try {
        ok = ShowUserReportAndPass(spectrum.WriteSourceHeader(file, path), spectrum.GetReport())
             && ShowUserReportAndPass(spectrum.WriteFrame(file, path), spectrum.GetReport());
        if (ok) file.CommitTemporary();
        if (ok) file.Close();
    } catch (const CFileException&) {
        ok = false;
    }
    // A refused write and a CFileException both end here; the name saved while the file was open
    // lets the leftover be removed after Abort.
    if (!ok) {
        file.Abort();
        std::remove(temporary.c_str());
    }
    return ok;
}
