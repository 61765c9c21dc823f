#pragma once
// The analog output boards' server "Quelta.Document" as the station calls it. Every call may
// throw CDispatchException. Boards and channels count from 0.

class CDcsDispatch {
public:
    virtual ~CDcsDispatch() = default;

    virtual bool IsHardwarePresent() = 0;
    // Sets one channel's output in percent; the answer is not examined.
    virtual short WriteLevel(short board, short channel, double level) = 0;
    virtual short GetBoardCount() = 0;
    virtual short GetChannelCount(short board) = 0;
};
