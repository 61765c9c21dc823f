// Saving a rejected raw scan: a one-frame IDA data file "d%05d.dat" (samples in volts) and a
// line in the day's reason file "drsnMMDD.txt", both in the discard folder. The discarded-scan
// counter keeps its own settings section ("FTIR_Data", machine-wide): every saved scan takes the
// next number, so it is read and advanced where the file is made.

#include "core/interferogram/interferogram.h"
#include "core/interferogram/interferogram_environment.h"
#include "core/util/file.h"
#include "core/util/float_array.h"
#include "core/util/raw_data.h"
#include "core/util/string_printf.h"
#include "core/util/system_utils.h"
#include "platform/file_writer.h"
#include "platform/settings_store.h"
#include "platform/status_reporting.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <set>
#include <unistd.h>

namespace {
constexpr uint64_t kLeastFreeSpace = 1000000;

// Whether a reason file kept from earlier begins as one does: its first line is a scan's
// reason ("<stamp>, file <path>: <reason>"). An empty file is one cut short at its making.
bool BeginsAsAReasonFile(int fd)
{
    char head[512];
    const ssize_t n = ::pread(fd, head, sizeof head, 0);
    if (n <= 0) return n == 0;
    const std::string text(head, static_cast<size_t>(n));
    const size_t end = text.find('\n');
    return text.substr(0, end).find(", file ") != std::string::npos;
}

// The day's reason file "drsnMMDD.txt", opened to append without following a link, and taken
// only when it is a regular file with no other name that begins as a reason file does; else
// the next name, "drsnMMDD-2.txt" and on, and the report says once which and why.
int OpenReasonFile(const std::string& folder, const std::tm& local, CUserReport& report)
{
    static std::mutex mutex;
    static std::set<std::string> said;
    const std::string first = folder + StringPrintf("drsn%02d%02d.txt", local.tm_mon + 1, local.tm_mday);
    std::string refused, why;
    for (int n = 1; n <= 100; ++n) {
        const std::string path =
            n == 1 ? first : folder + StringPrintf("drsn%02d%02d-%d.txt", local.tm_mon + 1, local.tm_mday, n);
        EAppendRefusal refusal = EAppendRefusal::None;
        const int fd = OpenForAppending(path, 0666, refusal, true);
        if (fd >= 0 && !BeginsAsAReasonFile(fd)) {
            ::close(fd);
        } else if (fd >= 0 || refusal == EAppendRefusal::None) {
            if (fd >= 0 && !refused.empty()) {
                std::lock_guard lock(mutex);
                if (said.insert(refused + " " + why).second)
                    report.StatusLine("The reason file " + refused + " is not the station's (" + why +
                                          "): the reasons of dropped scans go to " + path + ".",
                                      true);
            }
            return fd;
        }
        if (refused.empty()) {
            refused = path;
            why = fd >= 0 || refusal == EAppendRefusal::None ? "it does not begin as a reason file does"
                                                            : DescribeAppendRefusal(refusal);
        }
    }
    return -1;
}

} // namespace

void CInterferogram::SaveDiscardedScan(const CRawData& raw, const std::string& reason,
                                       IInterferogramEnvironment& environment, CUserReport& report)
{
    const std::string folder = environment.GetDiscardFolder();
    if (GetDiskFreeBytes(folder, environment.DiskSpace()) < kLeastFreeSpace) {
        report.StatusLine("Insufficient disk space to save discarded scan", true);
        return;
    }

    // The counter names the file; it is stored only once the file has been saved, so a failed
    // save never leaves a gap or a name without its file.
    const int number = (GetMigratedProfileInt("FTIR_Data", "DiscardedScan", 0) + 1) & 0xFFFF;
    const std::string path = folder + StringPrintf("d%05d.dat", number);

    const int64_t now = environment.Now();
    const std::time_t tt = static_cast<std::time_t>(now);
    std::tm local{};
    localtime_r(&tt, &local);
    const int reasonFile = OpenReasonFile(folder, local, report);
    if (reasonFile < 0) {
        report.StatusLine("Error opening reason file", true);
        return;
    }

    // Once the reason file is open, every way out appends the scan's reason line, saved or
    // not, so that the day's file says why each scan was dropped and is never left empty.
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%a %b %e %H:%M:%S %Y", &local);
    auto writeReason = [&] {
        const std::string line = std::string(stamp) + ", file " + path + ": " + reason + "\r\n";
        (void)WriteAll(reasonFile, line.data(), line.size());
        ::close(reasonFile);
    };

    // The samples in volts; a scan longer than the float array is cut to it.
    const int count = std::min<int>(raw.GetCount(), kBufferSize);
    const float V = GetVoltsPerCount();
    CFloatArray samples(kBufferSize, true);
    if (!samples.IsValid()) {
        report.StatusLine("Insufficient memory to save discarded scan", true);
        writeReason();
        return;
    }
    for (int i = 0; i < count; ++i) samples[i] = static_cast<float>(raw[i]) * V;

    // The header describes the raw scan; the frame's own values come back afterwards.
    const CProcessingSourceParameters saved = m_source;
    const uint16_t savedZpd = m_scanHeader.GetZpdPosition();
    m_source.Axis().SetFrequencyAxis(m_source.Axis().GetResolution(), count, m_source.Axis().GetFirstWavenumber(), m_source.Acquisition().GetDataKind());
    m_source.Acquisition().SetStopScan(1);
    m_source.Acquisition().SetMemoLine4(reason.substr(0, 64));
    m_scanHeader.SetZpdPosition(static_cast<uint16_t>(raw.GetCentreBurstIndex()));

    // Written under a temporary name and renamed when whole.
    bool saved_ok = false;
    CFile file;
    CFileException error;
    auto reportNotSaved = [&](const std::string& cause) {
        report.StatusLine("Error opening discarded scan file " + path + "\n\n I/O error: " + cause, true);
    };
    if (!file.OpenTemporaryFor(path, CFile::modeWrite | CFile::shareDenyWrite, &error)) {
        reportNotSaved(error.GetErrorText());
    } else {
        const std::string temporary = file.GetFilePath();
        bool ok = WriteSourceHeader(file, path) && m_scanHeader.Write(file, m_report) &&
                  samples.Write(file, m_report, static_cast<uint32_t>(count));
        report.Append(m_report);
        if (ok) {
            try {
                file.CommitTemporary();
                saved_ok = true;
            } catch (const CFileException& e) {
                // A folder of that name, a folder that refuses the new name: said as a file
                // that cannot be created is said (the writers report their own failures).
                reportNotSaved(GetFileExceptionText(e.m_cause));
            }
        }
        try {
            file.Close();
        } catch (const CFileException& e) {
            report.FileError("Error occurred writing to file.", path, e.m_cause);
        }
        if (!saved_ok) {
            file.Abort();
            std::remove(temporary.c_str());
        }
    }

    m_source = saved;
    m_scanHeader.SetZpdPosition(savedZpd);
    writeReason();
    if (!saved_ok) return;

    WriteMachineProfileInt("FTIR_Data", "DiscardedScan", number);
    report.LogLine("Discarded raw scan to file " + path);
}
