#pragma once
// Closing several documents as one decision (the program's exit): every question of every
// document is asked first; only when none was cancelled is anything stopped or changed. The
// documents run on while the questions are up (a frame that comes in meanwhile is kept or
// rolled back with the rest of its file, as answered); they stop once the close goes ahead.

#include "app/document/output_files.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class CKavDoc;

class CCloseDecision {
public:
    CCloseDecision() = default;
    CCloseDecision(const CCloseDecision&) = delete;
    CCloseDecision& operator=(const CCloseDecision&) = delete;

    // Asks each document's close questions in turn; false at the first Cancel, with nothing
    // stopped or changed, the status line saying so and every document running on.
    bool Ask(const std::vector<CKavDoc*>& documents);
    // Each document asked about stops, its files are handled as answered, and closeOne closes
    // it. False when one could not be closed (it and those after it stay open and run on).
    bool CarryOut(const std::string& stopReason, const std::function<void(CKavDoc&)>& closeOne);
    // Forgets the answers (nothing closes).
    void Drop();

private:
    std::vector<std::pair<CKavDoc*, CClosePlan>> m_plans;
};
