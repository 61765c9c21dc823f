/*
 * Keeps the CLS outputs in a list without gaps, so a set's index is its position: a new output can
 * only go directly after the last one.
 */
#include "analysis/library-search/spectral_library_search_output.h"

bool CSpectralLibrarySearchOutput::SetSetOutput(int index, const CClsOutput& output)
{
    if (index >= 0 && index < GetSetCount())
        m_outputs[static_cast<std::size_t>(index)] = output;
    else if (index == GetSetCount())
        m_outputs.push_back(output);
    else
        return false;
    return true;
}

const CClsOutput* CSpectralLibrarySearchOutput::GetSetOutput(int index) const
{
    return index >= 0 && index < GetSetCount() ? &m_outputs[static_cast<std::size_t>(index)] : nullptr;
}

void CSpectralLibrarySearchOutput::Truncate(int count)
{
    // A count at or above the current size leaves the list alone; it is never padded.
    if (count >= 0 && count < GetSetCount()) m_outputs.erase(m_outputs.begin() + count, m_outputs.end());
}
