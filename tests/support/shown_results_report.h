#pragma once
// The program's callers show what a results operation had to tell the user right after it; a
// test that watches the messages does the same: Shown(r, r.ReadFrame(file, 1)).

#include "core/results/results.h"
#include "platform/user_report.h"

template <typename Status>
Status Shown(CResults& results, Status status)
{
    ShowAndClearUserReport(results.GetReport());
    return status;
}
