#pragma once
// The beam blocks the station knows of: one entry per blocked document, keyed by its
// upper-cased path (as remote stations key their documents), holding the start of the block,
// the amplitude of the last blocked collection, the threshold and, for a block a followed
// remote station reports, that station's node name. The path is kept as given for the title.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CBeamBlockInformation {
public:
    // Start time now (seconds since 1970), amplitude and threshold 0, no node.
    CBeamBlockInformation();
    CBeamBlockInformation(int64_t startTime, float amplitude, float threshold, std::string nodeName)
        : m_startTime(startTime), m_amplitude(amplitude), m_threshold(threshold), m_nodeName(std::move(nodeName))
    {
    }

    int64_t GetStartTime() const { return m_startTime; }
    float GetAmplitude() const { return m_amplitude; }
    float GetThreshold() const { return m_threshold; }
    const std::string& GetNodeName() const { return m_nodeName; }

private:
    int64_t m_startTime = 0;
    float m_amplitude = 0.0f;
    float m_threshold = 0.0f;
    std::string m_nodeName;
};

class CBeamBlockCollection {
public:
    struct Entry {
        std::string path; // as given
        CBeamBlockInformation information;
    };

    // Replaces the entry of the path (compared upper-cased) or adds one.
    void SetEntry(const std::string& documentPath, const CBeamBlockInformation& information);
    // False when the path had no entry.
    bool RemoveEntry(const std::string& documentPath);
    void RemoveAll() { m_entries.clear(); }
    const CBeamBlockInformation* Lookup(const std::string& documentPath) const;
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // The entries in key order.
    std::vector<const Entry*> GetEntries() const;

    static std::string MakeKey(const std::string& documentPath);

private:
    std::map<std::string, Entry> m_entries;
};
