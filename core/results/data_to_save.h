#pragma once
// CDataToSave: which of the six data kinds a document writes to disk, and where. One entry per
// kind (interferogram, background single beam, signal single beam, absorbance, transmittance,
// results) with its name, flags, file path and extension, then the save policy, the optional
// wavenumber range to which saved spectra are cut, and the kind whose file is the document's
// processing source.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class CResults;
class CSelectedTimeZone;
class CSpectrum;
class CUserReport;
struct SReplacing;
struct SStoredData;

enum EDataKindToSave : int {
    kSaveInterferogram = 0,
    kSaveBackgroundSingleBeam = 1,
    kSaveSignalSingleBeam = 2,
    kSaveAbsorbance = 3,
    kSaveTransmittance = 4,
    kSaveResults = 5,
};
constexpr int kDataKindsToSave = 6;

// Save policies: frames above the warning alarm, above the trigger alarm, none; 0 and values
// above 3 save every frame.
constexpr int kSavePolicyWarningAlarms = 1;
constexpr int kSavePolicyTriggerAlarms = 2;
constexpr int kSavePolicyNone = 3;
constexpr int kSavePolicyAll = 4;

struct CDataToSaveEntry {
    std::string kindName;
    bool available = false;     // the document can produce the kind
    bool selected = false;      // the user chose to save it
    bool spectrumKind = false;  // kinds 1 to 4
    std::string filePath;
    std::string extension;      // without the dot
    CSpectrum* spectrum = nullptr; // written for this kind; not owned; none for the results
    bool create = false;        // open the file as a new, empty file
    bool header = false;        // open it as an existing file and write its data-file header
    int reservedInt = 0;
    uint8_t reservedByte = 0;
};

// What a save-as file dialog is asked (the options are the classic ones, below); the chosen
// path and its extension come back, false on Cancel.
struct CSaveFilePrompt {
    static constexpr unsigned kOverwritePrompt = 0x0002;
    static constexpr unsigned kHideReadOnly = 0x0004;
    static constexpr unsigned kExtensionDifferent = 0x0400;
    static constexpr unsigned kPathMustExist = 0x0800;

    std::string title;
    std::string defaultExtension;
    std::string filter;
    std::string initialName;
    unsigned flags = 0;
};
using SaveFilePromptFunction =
    std::function<bool(const CSaveFilePrompt& prompt, std::string& chosenPath, std::string& chosenExtension)>;

class CAutomaticFileNameScheduler;

// Two paths name one file: the same path once made absolute and resolved (links, "..", a
// missing last part), or, when both exist, the same file on the disk (a hard link).
bool IsSameFilePath(const std::string& a, const std::string& b);

class CDataToSave {
public:
    CDataToSave();
    CDataToSave(const CDataToSave&) = default;
    CDataToSave& operator=(const CDataToSave&) = default;

    // --- entries (an index outside 0 to 5 gives empty texts and changes nothing) ------------
    std::string GetKindName(int kind) const;
    std::string GetFilePath(int kind) const;
    std::string GetExtension(int kind) const;
    void SetFilePath(int kind, const std::string& path);
    bool IsAvailable(int kind) const;
    void SetAvailable(int kind, bool available);
    bool IsSelected(int kind) const;
    void SetSelected(int kind, bool selected);
    bool IsSpectrumKind(int kind) const;
    void SetSpectrumKind(int kind, bool flag);
    CSpectrum* GetSpectrum(int kind) const;
    void SetSpectrum(int kind, CSpectrum* spectrum);
    bool GetCreateFlag(int kind) const;
    void SetCreateFlag(int kind, bool flag);
    bool GetHeaderFlag(int kind) const;
    void SetHeaderFlag(int kind, bool flag);
    const CDataToSaveEntry& GetEntry(int kind) const { return m_entries.at(kind); }
    // The kind's file is converted to SPC once the document's files are complete (the entry's
    // reservedInt).
    void SetConvertToSpc(int kind, bool on)
    {
        if (IsValidKind(kind)) m_entries[kind].reservedInt = on ? 1 : 0;
    }

    // --- trailer -----------------------------------------------------------------------------
    int GetSavePolicy() const { return m_savePolicy; }
    void SetSavePolicy(int policy) { m_savePolicy = policy; }
    bool GetTruncate() const { return m_truncate; }
    void SetTruncate(bool on) { m_truncate = on; }
    float GetTruncateStart() const { return m_truncateStart; }
    float GetTruncateEnd() const { return m_truncateEnd; }
    void SetTruncateRange(float start, float end) { m_truncateStart = start; m_truncateEnd = end; }
    int GetSourceKind() const { return m_sourceKind; }
    void SetSourceKind(int kind) { m_sourceKind = kind; }

    // --- decisions ---------------------------------------------------------------------------
    // Available and selected, and the policy is not 3.
    bool IsKindSaved(int kind) const;
    // Available and selected, then by the policy with the frame's alarm level.
    bool ShouldSaveFrame(int kind, const CResults& results) const;
    bool ShouldSaveFrameAtAlarmLevel(int kind, int alarmLevel) const;
    bool IsAnyKindSaved() const;
    // The kind is saved or is the source kind, has a path, and that path equals the given one
    // without regard to letter case.
    bool IsPathUsedBy(const std::string& path, int kind) const;

    // --- checks (each returns its finding, with a box for each finding in the report, and
    // leaves the table unchanged) --------------------------------------------------------------
    // True when some saved kind has no path ("No file path specified for %s data.").
    bool CheckFilePathsSpecified(CUserReport& report) const;
    // True when two kinds share a path.
    bool CheckFilePathsDistinct(CUserReport& report) const;
    // True when some kind uses the path ("The %s path is the same as ...").
    bool CheckPathAgainstKinds(const std::string& path, CUserReport& report, const std::string& label) const;
    // A run never writes over a file that is not its own: every saved kind's path against the
    // other saved kinds' and against the run's other files (each a label and a path: the
    // source, the background ...), compared as the files they name. The first pair that names
    // one file is reported naming both; true when one was found. exceptKind (the source's own
    // kind, whose file the run reads and never writes) is left out.
    // replacing: who is asked before a saved kind replaces a file that holds data of another
    // kind (each kind's own data is replaced as before); null: what the files hold is not
    // looked at (a check before the files are asked about).
    bool CheckRunPathsDistinct(const std::vector<std::pair<std::string, std::string>>& others, CUserReport& report,
                               int exceptKind = -1, const SReplacing* replacing = nullptr) const;
    // What a saved kind's file holds, as its content tells (a results file, a data file of the
    // kind's spectra).
    static SStoredData StoredDataOfKind(int kind);

    // --- filling -----------------------------------------------------------------------------
    // Takes the source file's data kind from the file; false when it cannot be read.
    bool SetProcessingSourceFile(const std::string& path, CUserReport& report);
    // "kind,path,kind,path," (macro form); each kind that is no data kind leaves a box in the
    // report.
    void ParseKindList(const std::string& text, CUserReport& report);
    // Asks prompt for the path of each saved kind that has none; false when the user cancels
    // (an empty prompt cancels every question). A path refused (wrong extension, used by
    // another kind) is told through showRefusal before the question is asked again.
    bool AskForMissingFilePaths(const SaveFilePromptFunction& prompt,
                                const std::function<void(const CUserReport&)>& showRefusal);
    // Default names for every saved kind from the scheduler's letter and folder; false when
    // there is no scheduler or it is not enabled.
    bool ApplyAutomaticFileNames(const CAutomaticFileNameScheduler* scheduler);
    // Opens the output files of the spectrum kinds (Algorithms of the data-to-save table); a
    // file that cannot be opened leaves its file-error box in the report. A new header takes
    // the source's times, read in the zone the selection gives (none: the saved choice).
    bool OpenSpectrumOutputFiles(CSpectrum* source, CSpectrum* interferogram, CSpectrum* backgroundSingleBeam,
                                 CSpectrum* signalSingleBeam, CSpectrum* absorbance, CSpectrum* transmittance,
                                 const CSelectedTimeZone* zone, CUserReport& report);

private:
    bool IsValidKind(int kind) const { return kind >= 0 && kind < kDataKindsToSave; }

    std::array<CDataToSaveEntry, kDataKindsToSave> m_entries;
    int m_savePolicy = kSavePolicyAll;
    bool m_truncate = false;
    float m_truncateStart = 0.0f;
    float m_truncateEnd = 0.0f;
    int m_sourceKind = 0;
};
