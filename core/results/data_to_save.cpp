/*
 * Keeps, for six kinds of data, whether and where each is written, checks that the chosen paths do
 * not collide, and opens the output files. Paths come from a source file, a macro list, a prompt
 * or automatic names, and all land in one table of entries. Prompting and opening both ask
 * IsKindSaved, which joins an entry's flags with the save policy, so a policy of none leaves
 * nothing to ask for or open. Paths have to be filled in and checked before
 * OpenSpectrumOutputFiles, which does not compare them with each other.
 */
#include "core/results/data_to_save.h"

#include <filesystem>

#include "core/results/automatic_file_names.h"
#include "core/results/results.h"
#include "core/spectra/data_kind.h"
#include "core/spectra/spectrum.h"
#include "core/util/file_creation.h"
#include "core/util/kav_file.h"
#include "core/util/lower_case.h"
#include "core/util/output_path_check.h"
#include "core/util/path_utils.h"
#include "core/util/stored_data_kind.h"
#include "core/util/string_printf.h"
#include "platform/status_reporting.h"
#include "platform/user_report.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdlib>
#include <sys/stat.h>

namespace {

// A data file a run goes on with: the one this process made, opened again only as itself; one
// kept from before only when it is a regular file with no other name (a link is not followed)
// that is empty or holds data of the kind, so that its header is never written into a file
// outside the run's folder nor over other data. A file refused is said in the report, with why.
bool OpenExistingDataFile(CKavFile& file, const std::string& path, const SStoredData& kind, CFileException& error,
                          CUserReport& report)
{
    // A file this process made is recognised by its identity, so it does not go through the
    // content check below.
    if (IdentityOfMadeFile(path).IsKnown())
        return file.OpenMade(path, CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary, &error);
    EAppendRefusal refusal = EAppendRefusal::None;
    if (!file.OpenExisting(path, CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary, &refusal, &error)) {
        // Only a refusal has its own reason to tell here; other failures reach the caller through
        // error.
        if (refusal != EAppendRefusal::None)
            report.StatusLine("The data file " + path + " is not gone on with: " + DescribeAppendRefusal(refusal) + ".",
                              true);
        return false;
    }
    // At most 64 KiB is looked at. A shorter file shrinks the buffer to the bytes read, and an
    // empty file leaves it empty, which passes the content check.
    std::string head(64 * 1024, '\0');
    try {
        file.SeekToBegin();
        head.resize(file.Read(head.data(), static_cast<unsigned>(head.size())));
        // The read moved the position, so it goes back to the start before the file is handed
        // over.
        file.SeekToBegin();
    } catch (const CFileException& failed) {
        // The file is already open at this point, so it is given up before false is returned.
        file.Abort();
        error = failed;
        return false;
    }
    if (!head.empty() && StoredDataOfBytes(head) != kind) {
        file.Abort();
        report.StatusLine("The data file " + path + " is not gone on with: it does not begin as " +
                              DescribeStoredData(kind) + " does.",
                          true);
        // No file call failed in this case, so the cause is set by hand; OpenSpectrumOutputFiles
        // builds its error box from it.
        error = CFileException(kFileAccessDenied, EACCES, path);
        return false;
    }
    return true;
}
struct KindInfo {
    const char* name;
    // Lower case and without the dot: AskForMissingFilePaths lowers only the user's extension
    // before it compares the two.
    const char* extension;
    bool spectrum;
};
// Rows are indexed by EDataKindToSave, so their order has to follow that enumeration.
constexpr KindInfo kKinds[kDataKindsToSave] = {
    {"Interferogram", "dat", false},      {"Background Single Beam", "dat", true},
    {"Signal Single Beam", "dat", true},  {"Absorbance", "dat", true},
    {"Transmittance", "dat", true},       {"Results", "rlt", false},
};

} // namespace

// Fills in what is fixed for each kind. The four spectrum kinds start with create and header on,
// so they get a new file with a header; the interferogram and the results start with both off, and
// OpenSpectrumOutputFiles passes them over until a flag is set.
CDataToSave::CDataToSave()
{
    for (int k = 0; k < kDataKindsToSave; ++k) {
        CDataToSaveEntry& e = m_entries[k];
        e.kindName = kKinds[k].name;
        e.extension = kKinds[k].extension;
        e.spectrumKind = kKinds[k].spectrum;
        e.create = kKinds[k].spectrum;
        e.header = kKinds[k].spectrum;
    }
}

// --- entries -------------------------------------------------------------------------------------

std::string CDataToSave::GetKindName(int k) const { return IsValidKind(k) ? m_entries[k].kindName : std::string(); }
std::string CDataToSave::GetFilePath(int k) const { return IsValidKind(k) ? m_entries[k].filePath : std::string(); }
std::string CDataToSave::GetExtension(int k) const { return IsValidKind(k) ? m_entries[k].extension : std::string(); }
void CDataToSave::SetFilePath(int k, const std::string& p) { if (IsValidKind(k)) m_entries[k].filePath = p; }
bool CDataToSave::IsAvailable(int k) const { return IsValidKind(k) && m_entries[k].available; }
void CDataToSave::SetAvailable(int k, bool v) { if (IsValidKind(k)) m_entries[k].available = v; }
bool CDataToSave::IsSelected(int k) const { return IsValidKind(k) && m_entries[k].selected; }
void CDataToSave::SetSelected(int k, bool v) { if (IsValidKind(k)) m_entries[k].selected = v; }
bool CDataToSave::IsSpectrumKind(int k) const { return IsValidKind(k) && m_entries[k].spectrumKind; }
void CDataToSave::SetSpectrumKind(int k, bool v) { if (IsValidKind(k)) m_entries[k].spectrumKind = v; }
CSpectrum* CDataToSave::GetSpectrum(int k) const { return IsValidKind(k) ? m_entries[k].spectrum : nullptr; }
void CDataToSave::SetSpectrum(int k, CSpectrum* s) { if (IsValidKind(k)) m_entries[k].spectrum = s; }
bool CDataToSave::GetCreateFlag(int k) const { return IsValidKind(k) && m_entries[k].create; }
void CDataToSave::SetCreateFlag(int k, bool v) { if (IsValidKind(k)) m_entries[k].create = v; }
bool CDataToSave::GetHeaderFlag(int k) const { return IsValidKind(k) && m_entries[k].header; }
void CDataToSave::SetHeaderFlag(int k, bool v) { if (IsValidKind(k)) m_entries[k].header = v; }

// --- decisions -----------------------------------------------------------------------------------

bool CDataToSave::IsKindSaved(int kind) const
{
    return IsAvailable(kind) && IsSelected(kind) && m_savePolicy != kSavePolicyNone;
}

// Decides for one frame. With level 2, for example, the warning policy saves the frame and the
// trigger policy does not, as it needs level 3; level 0 is saved by neither.
bool CDataToSave::ShouldSaveFrameAtAlarmLevel(int kind, int alarmLevel) const
{
    if (!IsAvailable(kind) || !IsSelected(kind)) return false;
    switch (m_savePolicy) {
    case kSavePolicyWarningAlarms:
        return alarmLevel >= 1 && alarmLevel <= 3;
    case kSavePolicyTriggerAlarms:
        return alarmLevel == 3;
    case kSavePolicyNone:
        return false;
    // Policy 0, kSavePolicyAll and any other value without a case save the frame at every level.
    default:
        return true;
    }
}

bool CDataToSave::ShouldSaveFrame(int kind, const CResults& results) const
{
    return ShouldSaveFrameAtAlarmLevel(kind, results.GetAlarmLevel());
}

bool CDataToSave::IsAnyKindSaved() const
{
    // Gives the same answer as asking IsKindSaved for each kind, with the policy tested once.
    if (m_savePolicy == kSavePolicyNone) return false;
    for (int k = 0; k < kDataKindsToSave; ++k)
        if (IsAvailable(k) && IsSelected(k)) return true;
    return false;
}

bool CDataToSave::IsPathUsedBy(const std::string& path, int kind) const
{
    if (!IsValidKind(kind)) return false;
    // The source kind counts even when it is not saved, because its file is being read and must
    // not be chosen as an output.
    if (!IsKindSaved(kind) && kind != m_sourceKind) return false;
    const std::string& own = m_entries[kind].filePath;
    // The text comparison ignores letter case and settles plain matches; IsSameFilePath then
    // catches different spellings of one file. An empty path matches nothing.
    return !own.empty() && (LowerCase(own) == LowerCase(path) || IsSameFilePath(own, path));
}

// --- checks --------------------------------------------------------------------------------------

bool CDataToSave::CheckFilePathsSpecified(CUserReport& report) const
{
    bool missing = false;
    for (int k = 0; k < kDataKindsToSave; ++k) {
        if (!IsKindSaved(k) || !m_entries[k].filePath.empty()) continue;
        missing = true;
        report.Box("No file path specified for " + m_entries[k].kindName + " data.");
    }
    return missing;
}

bool CDataToSave::CheckFilePathsDistinct(CUserReport& report) const
{
    bool shared = false;
    // Each pair is visited once, with j above i, so a clash gives one box. Three kinds on one path
    // give three boxes: 0 with 1, 0 with 2 and 1 with 2.
    for (int i = 0; i < kDataKindsToSave - 1; ++i) {
        if (!IsKindSaved(i) || m_entries[i].filePath.empty()) continue;
        for (int j = i + 1; j < kDataKindsToSave; ++j) {
            if (!IsPathUsedBy(m_entries[i].filePath, j)) continue;
            shared = true;
            report.Box("File path " + m_entries[i].filePath + " is specified as the file path for " +
                       m_entries[i].kindName + " data and " + m_entries[j].kindName + " data.");
        }
    }
    return shared;
}

bool CDataToSave::CheckPathAgainstKinds(const std::string& path, CUserReport& report, const std::string& label) const
{
    bool used = false;
    for (int k = 0; k < kDataKindsToSave; ++k) {
        if (!IsPathUsedBy(path, k)) continue;
        used = true;
        report.Box("The " + label + " path is the same as the file path specified for " + m_entries[k].kindName +
                   " data.");
    }
    return used;
}

bool IsSameFilePath(const std::string& a, const std::string& b)
{
    return NameSameFile(a, b);
}

// Both single beam kinds give the same answer, so a file's content cannot tell a background from a
// signal. An index outside the table gives a default value.
SStoredData CDataToSave::StoredDataOfKind(int kind)
{
    switch (kind) {
    case kSaveResults: return {EStoredData::kResults};
    case kSaveInterferogram: return {EStoredData::kData, DataKindToHeaderByte(kKindInterferogram)};
    case kSaveBackgroundSingleBeam:
    case kSaveSignalSingleBeam: return {EStoredData::kData, DataKindToHeaderByte(kKindSingleBeam)};
    case kSaveAbsorbance: return {EStoredData::kData, DataKindToHeaderByte(kKindAbsorbance)};
    case kSaveTransmittance: return {EStoredData::kData, DataKindToHeaderByte(kKindTransmittance)};
    default: return {};
    }
}

// Stops at the first clash, unlike CheckFilePathsDistinct, which reports each one. CheckOutputPath
// returns true when the path may be used, so its answer is turned round here: true from this
// method means that the run must not start.
bool CDataToSave::CheckRunPathsDistinct(const std::vector<std::pair<std::string, std::string>>& others,
                                        CUserReport& report, int exceptKind, const SReplacing* replacing) const
{
    for (int k = 0; k < kDataKindsToSave; ++k) {
        if (k == exceptKind || !IsKindSaved(k) || m_entries[k].filePath.empty()) continue;
        std::vector<SNamedFile> against;
        for (const auto& [label, other] : others) against.push_back({label, other});
        // Only later kinds are added, since the pair with an earlier kind was compared when that
        // kind was k.
        for (int j = k + 1; j < kDataKindsToSave; ++j)
            if (j != exceptKind && IsKindSaved(j)) against.push_back({m_entries[j].kindName + " data file", m_entries[j].filePath});
        SReplacing kindReplacing;
        if (replacing) {
            // Works on a copy because own differs from kind to kind, while the caller's object is
            // const and shared by all of them.
            kindReplacing = *replacing;
            kindReplacing.own = StoredDataOfKind(k);
        } else {
            kindReplacing.checkContent = false;
        }
        if (!CheckOutputPath({m_entries[k].kindName + " data file", m_entries[k].filePath}, against, {}, "A run", report,
                             kindReplacing))
            return true;
    }
    return false;
}

// --- filling -------------------------------------------------------------------------------------

bool CDataToSave::SetProcessingSourceFile(const std::string& path, CUserReport& report)
{
    int kind = 0;
    CProcessingSourceParametersPtr parameters;
    // Nothing in the table has changed yet, so a source that cannot be read leaves the former
    // paths and source kind in place.
    if (!ReadProcessingSourceParametersInto(path, kind, parameters, report)) return false;
    switch (kind) {
    case kKindInterferogram:
        m_entries[kSaveInterferogram].filePath = path;
        m_sourceKind = kSaveInterferogram;
        break;
    case kKindSingleBeam:
        m_entries[kSaveSignalSingleBeam].filePath = path;
        m_sourceKind = kSaveSignalSingleBeam;
        // A single beam source cannot give an interferogram, and its own file is the signal single
        // beam, so neither is selected for saving. The background keeps its selection.
        m_entries[kSaveInterferogram].selected = false;
        m_entries[kSaveSignalSingleBeam].selected = false;
        break;
    case kKindAbsorbance:
        m_entries[kSaveAbsorbance].filePath = path;
        m_sourceKind = kSaveAbsorbance;
        // Clears kinds 0 to 4, so that only the results can stay selected.
        for (int k = kSaveInterferogram; k <= kSaveTransmittance; ++k) m_entries[k].selected = false;
        break;
    // Any other kind leaves the paths, selections and source kind as they were, and the method
    // still returns true.
    default:
        break;
    }
    return true;
}

// Reads pairs in which each field has to end with a comma. "1,a.dat,5,b.rlt," selects kinds 1 and
// 5 with their paths; in "3,x.dat" kind 3 is selected but its path is not taken, as no comma
// follows it. Kinds not named keep their state, and a kind named twice keeps the last path.
void CDataToSave::ParseKindList(const std::string& text, CUserReport& report)
{
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t comma = text.find(',', pos);
        if (comma == std::string::npos) break;
        const std::string field = text.substr(pos, comma - pos);
        pos = comma + 1;
        char* end = nullptr;
        const long value = std::strtol(field.c_str(), &end, 10);
        // strtol leaves end at the start when it finds no digits. Text after the digits is
        // ignored, so "2x" counts as 2.
        const bool isNumber = end != field.c_str();
        int kind = -1;
        if (!isNumber || value < 0 || value >= kDataKindsToSave) {
            if (isNumber) {
                // The value is a long but is printed with %d, so it is clamped to the 32-bit range
                // before the cast.
                report.Box(StringPrintf("Illegal data kind value = %d",
                                        static_cast<int>(std::clamp<long>(value, INT32_MIN, INT32_MAX))));
            } else {
                report.Box("Illegal data kind value = " + field);
            }
        } else {
            kind = static_cast<int>(value);
            m_entries[kind].available = true;
            m_entries[kind].selected = true;
        }
        // The path field is consumed even after an illegal kind, where kind is still -1 and
        // nothing is stored; otherwise the path would be read as the next kind number.
        const size_t next = text.find(',', pos);
        if (next == std::string::npos) break;
        if (kind >= 0) m_entries[kind].filePath = text.substr(pos, next - pos);
        pos = next + 1;
    }
}

bool CDataToSave::AskForMissingFilePaths(const SaveFilePromptFunction& ask,
                                         const std::function<void(const CUserReport&)>& showRefusal)
{
    for (int k = 0; k < kDataKindsToSave; ++k) {
        CDataToSaveEntry& entry = m_entries[k];
        // Paths already given are kept, so a second call after a cancel asks only for those still
        // missing.
        if (!IsKindSaved(k) || !entry.filePath.empty()) continue;
        CSaveFilePrompt prompt;
        prompt.title = entry.kindName + " File";
        prompt.defaultExtension = entry.extension;
        prompt.filter = entry.kindName + "(*." + entry.extension + ")|*." + entry.extension + "||";
        prompt.flags = CSaveFilePrompt::kOverwritePrompt | CSaveFilePrompt::kHideReadOnly |
                       CSaveFilePrompt::kExtensionDifferent | CSaveFilePrompt::kPathMustExist;
        // The conditional makes a temporary string, and binding it to a const reference keeps it
        // alive to the end of this loop pass.
        const std::string& sourcePath = IsValidKind(m_sourceKind) ? m_entries[m_sourceKind].filePath : std::string();
        // Without a source path the dialog starts with a pattern such as "*.rlt"; with one, it
        // starts with a name built from the source's base name.
        prompt.initialName = sourcePath.empty()
                                 ? "*." + entry.extension
                                 : GetPathFileName(MakeDefaultFileNameForKind(k, GetBaseNameOfDataFile(sourcePath)));
        // Repeats until a path is accepted. A refusal leaves filePath empty, so the same question
        // comes again.
        while (entry.filePath.empty()) {
            std::string chosen, extension;
            if (!ask || !ask(prompt, chosen, extension)) return false;
            CUserReport refusal;
            if (LowerCase(extension) != entry.extension) {
                refusal.Box("Invalid file extension: A " + entry.extension + " file is required.");
                if (showRefusal) showRefusal(refusal);
                continue;
            }
            int user = -1;
            // The entry being filled cannot clash with itself, since its own path is still empty.
            for (int other = 0; other < kDataKindsToSave && user < 0; ++other)
                if (IsPathUsedBy(chosen, other)) user = other;
            if (user >= 0) {
                refusal.Box("File path " + chosen + " is already used as the file path for " +
                            m_entries[user].kindName + " data.");
                if (showRefusal) showRefusal(refusal);
                continue;
            }
            entry.filePath = chosen;
        }
    }
    return true;
}

// Replaces paths that were already set, for saved kinds only; the source's own entry is replaced
// too when that kind is saved.
bool CDataToSave::ApplyAutomaticFileNames(const CAutomaticFileNameScheduler* scheduler)
{
    if (!scheduler || !scheduler->IsEnabled()) return false;
    for (int k = 0; k < kDataKindsToSave; ++k)
        if (IsKindSaved(k))
            m_entries[k].filePath = MakeDefaultFilePathForKind(k, scheduler->GetFileLetter(), scheduler->GetDirectory());
    return true;
}

// Goes through the kinds in order and stops at the first failure, so later kinds are not opened.
// The spectrum pointers are stored in the table before anything is opened, for kinds that are not
// saved as well.
bool CDataToSave::OpenSpectrumOutputFiles(CSpectrum* source, CSpectrum* interferogram, CSpectrum* backgroundSingleBeam,
                                          CSpectrum* signalSingleBeam, CSpectrum* absorbance,
                                          CSpectrum* transmittance, const CSelectedTimeZone* zone,
                                          CUserReport& report)
{
    CSpectrum* spectra[] = {interferogram, backgroundSingleBeam, signalSingleBeam, absorbance, transmittance};
    for (int k = 0; k <= kSaveTransmittance; ++k) m_entries[k].spectrum = spectra[k];
    for (int k = 0; k < kDataKindsToSave; ++k) {
        CDataToSaveEntry& entry = m_entries[k];
        CSpectrum* spectrum = entry.spectrum;
        // A spectrum that is the source is left alone, because opening its file for output would
        // disturb the data being read.
        if (!IsKindSaved(k) || !spectrum || spectrum == source) continue;
        // With create on, a new file is made; with only header on, an existing file is opened and
        // its header rewritten; with neither, the kind is not opened here.
        if (!entry.create && !entry.header) continue;
        CKavFile* file = spectrum->GetFile();
        // The spectrum may still hold a file from earlier use, which has to be let go before the
        // same object opens another path.
        if (file->IsOpen()) file->Abort();
        CFileException error;
        // A new file appears whole (its header written, when it has one) or not at all.
        if (!(entry.create
                  ? OpenForCreation(*file, entry.filePath, CFile::modeReadWrite | CFile::shareDenyWrite | CFile::typeBinary, &error)
                  : OpenExistingDataFile(*file, entry.filePath, StoredDataOfKind(k), error, report))) {
            report.FileError("Error occurred opening file ", entry.filePath, error.m_cause);
            return false;
        }
        if (entry.header) {
            spectrum->GetSourceParameters().Acquisition().SetFilePath(entry.filePath);
            spectrum->GetSourceParameters().Acquisition().SetStopScan(0);
            // The saved position and frame count start again from zero, so nothing from the
            // spectrum's earlier file carries over.
            file->SetSavedPosition(0);
            file->SetSavedFrameCount(0);
            // The source's header has to be copied before the write below, or the file would get
            // the spectrum's former values.
            if (source) spectrum->CopyHeaderFrom(*source, zone);
            if (!spectrum->WriteHeaderToFile()) {
                report.Append(spectrum->GetReport());
                // The new file has not been committed yet, so it is abandoned and no file with a
                // partial header appears under the path.
                AbandonCreation(*file);
                return false;
            }
        }
        // Comes last so that the file takes its place only once the header is in it.
        if (!CommitCreation(*file, &error)) {
            report.FileError("Error occurred opening file ", entry.filePath, error.m_cause);
            return false;
        }
    }
    return true;
}
