#pragma once
// Every chemical's result of every processed frame of a document (concentration, 3-sigma
// uncertainty, detection-limit value and an exclusion flag), with each frame's time and
// validity and each chemical's molecular mass and TO-16 detection limit. Frames are addressed
// by frame number through a ring of at most 2147483646 frames.

#include <climits>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CConcentrationHistoryChemicalInformation {
public:
    CConcentrationHistoryChemicalInformation() = default;
    CConcentrationHistoryChemicalInformation(double concentration, double uncertainty, double detectionLimit,
                                             int exclusion)
        : concentration(static_cast<float>(concentration)), uncertainty(static_cast<float>(uncertainty)),
          detectionLimit(static_cast<float>(detectionLimit)), exclusion(static_cast<uint8_t>(exclusion != 0))
    {
    }

    float concentration = 0.0f;
    float uncertainty = 0.0f;
    float detectionLimit = 0.0f;
    // Non-zero: the value is not to be used.
    uint8_t exclusion = 0;
};

class CConcentrationHistoryFrameData {
public:
    // 1 January 1971 00:00 local time, not valid.
    CConcentrationHistoryFrameData();
    CConcentrationHistoryFrameData(int64_t time, int valid) : time(time), valid(valid) {}

    int64_t time;
    int valid = 0;
    // The frame the slot holds now (a ring's slot is used again by a later frame).
    int frame = INT32_MIN;
};

// The ring position of a frame: fmod(offset + frame - first, capacity).
int64_t HistoryRingIndex(int64_t offset, int64_t frame, int64_t first, int64_t capacity);

class CConcentrationHistoryChemicalHistory {
public:
    void Add(int frame, float molecularMass, float detectionLimit, const CConcentrationHistoryChemicalInformation& entry);
    // Null for a frame without an entry or outside the history.
    CConcentrationHistoryChemicalInformation* GetEntry(int frame) const;
    void RemoveAll()
    {
        m_entries.clear();
        m_frameOf.clear();
    }
    // The most frames kept: older ones leave as new ones come. Only before the first entry.
    void SetCapacity(int64_t frames)
    {
        if (m_entries.empty() && frames > 0) m_capacity = frames;
    }

    float molecularMass = 0.0f;
    float detectionLimit = 0.0f;

private:
    int m_first = -1;
    int64_t m_offset = 0;
    int64_t m_capacity = 2147483646;
    // One slot per frame of the ring, in blocks (a month of frames is read in a sweep for every
    // drawing); a deque keeps the entries where they are while the ring grows at its end.
    std::deque<CConcentrationHistoryChemicalInformation> m_entries;
    // The frame each slot holds (INT32_MIN: none): a slot left from a frame a whole ring ago is
    // not the entry of the frame asked for.
    std::deque<int> m_frameOf;
};

class CConcentrationHistory {
public:
    CConcentrationHistory() = default;
    CConcentrationHistory(const CConcentrationHistory&) = delete;
    CConcentrationHistory& operator=(const CConcentrationHistory&) = delete;

    void AddFrameResult(const std::string& name, int frame, int64_t frameTime, int valid, float molecularMass,
                        float detectionLimit, const CConcentrationHistoryChemicalInformation& entry);
    float GetMolecularMass(const std::string& name) const;
    CConcentrationHistoryChemicalHistory* LookupChemical(const std::string& name) const;
    CConcentrationHistoryFrameData* GetFrameData(int frame) const;
    CConcentrationHistoryChemicalInformation* GetChemicalFrameInformation(const std::string& name, int frame) const;
    // Position 1 names the first chemical; 0 when none was added. GetNextChemical fills the
    // name and its history and moves on (0 after the last).
    int GetFirstChemicalPosition() const { return m_names.empty() ? 0 : 1; }
    void GetNextChemical(int& position, std::string& name, CConcentrationHistoryChemicalHistory*& history) const;
    // The smallest and largest value of the chemical over the frames asked for (frames without
    // an entry skipped; excluded values, and those of invalid frames unless included, count as
    // 0; the earliest frame wins ties). False for an unknown chemical or frames outside the
    // history.
    bool FindMinMax(const std::string& name, int from, int to, bool includeInvalid, float& minimum, int& minimumFrame,
                    float& maximum, int& maximumFrame) const;
    // The same, each entry spanning from the smaller to the larger of its concentration and
    // its detection-limit value.
    bool FindMinMaxWithDetectionLimit(const std::string& name, int from, int to, bool includeInvalid, float& minimum,
                                      int& minimumFrame, float& maximum, int& maximumFrame) const;
    void RemoveAll();
    // Keeps only the last frames (a live run's window; the whole run is in its results file):
    // the first kept frame moves on as new ones come. Only before the first frame is added.
    void SetCapacity(int64_t frames);

    bool HasFrames() const { return !m_frames.empty(); }
    bool HasChemicals() const { return !m_names.empty(); }
    int GetFirstFrame() const { return m_first; }
    int GetFrameSlotCount() const { return static_cast<int>(m_frames.size()); }
    const std::vector<std::string>& GetNames() const { return m_names; }

private:
    bool FindRange(const std::string& name, int from, int to, bool includeInvalid, bool withDetectionLimit,
                   float& minimum, int& minimumFrame, float& maximum, int& maximumFrame) const;

    int m_first = -1;
    int64_t m_offset = 0;
    int64_t m_capacity = kWholeRun;
    static constexpr int64_t kWholeRun = 2147483646;
    std::unordered_map<std::string, std::unique_ptr<CConcentrationHistoryChemicalHistory>> m_chemicals;
    std::vector<std::unique_ptr<CConcentrationHistoryFrameData>> m_frames;
    std::vector<std::string> m_names;
};
