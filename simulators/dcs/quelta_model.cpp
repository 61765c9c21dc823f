/*
 * Keeps one vector of levels per board, so the vectors' sizes are the limits each read and write
 * is checked against. Resizing through SetBoardCount or SetChannelCount therefore also puts the
 * affected levels back to 0.
 */
#include "simulators/dcs/quelta_model.h"

#include <algorithm>

CQueltaModel::CQueltaModel(int boards, int channelsPerBoard) { SetBoardCount(boards, channelsPerBoard); }

void CQueltaModel::SetBoardCount(int boards, int channelsPerBoard)
{
    // Negative counts become 0. The write count is left as it was.
    m_levels.assign(std::max(0, boards), std::vector<double>(std::max(0, channelsPerBoard), 0.0));
}

void CQueltaModel::SetChannelCount(int board, int channels)
{
    if (board >= 0 && board < static_cast<int>(m_levels.size())) m_levels[board].assign(std::max(0, channels), 0.0);
}

short CQueltaModel::GetChannelCount(short board) const
{
    return board >= 0 && board < GetBoardCount() ? static_cast<short>(m_levels[board].size()) : 0;
}

short CQueltaModel::WriteLevel(short board, short channel, double level)
{
    // GetChannelCount gives 0 for a bad board. A refused write is not counted, and the level
    // itself has no range check.
    if (board < 0 || board >= GetBoardCount() || channel < 0 || channel >= GetChannelCount(board)) return -1;
    m_levels[board][channel] = level;
    ++m_writes;
    return 0;
}

double CQueltaModel::GetLevel(int board, int channel) const
{
    if (board < 0 || board >= GetBoardCount() || channel < 0 || channel >= GetChannelCount(static_cast<short>(board)))
        return -1.0;
    return m_levels[board][channel];
}

bool CQueltaModel::SetFault(const std::string& name, bool on)
{
    if (name != "no-hardware") return false;
    m_noHardware = on;
    return true;
}
