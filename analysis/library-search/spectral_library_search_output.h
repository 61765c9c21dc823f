#pragma once
// CSpectralLibrarySearchOutput: the output of one library search run, one CLS output per
// chemical set, in set order.

#include "processing/cls/cls_output.h"

#include <vector>

class CSpectralLibrarySearchOutput {
public:
    virtual ~CSpectralLibrarySearchOutput() = default;

    // i < count assigns, i = count appends; any other i changes nothing and gives false.
    bool SetSetOutput(int index, const CClsOutput& output);
    // Null outside 0 .. count - 1.
    const CClsOutput* GetSetOutput(int index) const;
    int GetSetCount() const { return static_cast<int>(m_outputs.size()); }
    // Keeps the first count outputs.
    void Truncate(int count);
    void Clear() { m_outputs.clear(); }

private:
    std::vector<CClsOutput> m_outputs;
};
