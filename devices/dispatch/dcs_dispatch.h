#pragma once
// The analog output boards' server "Quelta.Document" as the station calls it. Every call may
// throw CDispatchException. Boards and channels count from 0.

#include "devices/dispatch/device_answer.h"
#include "devices/dispatch/dispatch_exception.h"

#include <functional>

class CDcsDispatch {
public:
    virtual ~CDcsDispatch() = default;

    virtual bool IsHardwarePresent() = 0;
    // IsHardwarePresent without waiting for the server (here answered at once).
    virtual void IsHardwarePresentLater(DeviceAnswerHandler<bool> done)
    {
        AnswerNow<bool>([this] { return IsHardwarePresent(); }, done);
    }
    // Sets one channel's output in percent; the answer is not examined.
    virtual short WriteLevel(short board, short channel, double level) = 0;
    // WriteLevel without waiting for the server: done gets null, or the failure, once the answer
    // is in (here at once, before this returns).
    virtual void WriteLevelLater(short board, short channel, double level,
                                 std::function<void(const CDispatchException*)> done)
    {
        try {
            WriteLevel(board, channel, level);
        } catch (const CDispatchException& failure) {
            done(&failure);
            return;
        }
        done(nullptr);
    }
    virtual short GetBoardCount() = 0;
    virtual short GetChannelCount(short board) = 0;
};
