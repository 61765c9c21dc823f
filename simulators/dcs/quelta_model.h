#pragma once
// The analog output boards behind "Quelta.Document": a number of boards with their channel
// counts (2 boards of 8 channels by default); each channel holds the last level written to
// it, which the simulator's control interface reads back. Writing to a board or channel that
// does not exist answers -1 and changes nothing; a good write answers 0.
//
// Fault: "no-hardware" (the server reports no hardware present).

#include <string>
#include <vector>

class CQueltaModel {
public:
    explicit CQueltaModel(int boards = 2, int channelsPerBoard = 8);

    // The methods of "Quelta.Document".
    bool IsHardwarePresent() const { return !m_noHardware; }
    short WriteLevel(short board, short channel, double level);
    short GetBoardCount() const { return static_cast<short>(m_levels.size()); }
    short GetChannelCount(short board) const;

    // Control.
    // The last level written to a channel; -1 for a channel that does not exist.
    double GetLevel(int board, int channel) const;
    int GetWriteCount() const { return m_writes; }
    // A board's channel count (may be above what a board of the station can hold).
    void SetChannelCount(int board, int channels);
    void SetBoardCount(int boards, int channelsPerBoard);
    bool SetFault(const std::string& name, bool on);

private:
    std::vector<std::vector<double>> m_levels;
    bool m_noHardware = false;
    int m_writes = 0;
};
