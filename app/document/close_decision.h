#pragma once
// Closing several documents as one decision (the program's exit): every question of every
// document is asked first; only when none was cancelled is anything stopped or changed.

#include "app/document/output_files.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class CKavDoc;

class CCloseDecision {
public:
    // Asks each document's close questions in turn; false at the first Cancel, with nothing
    // stopped or changed and the status line saying so.
    bool Ask(const std::vector<CKavDoc*>& documents);
    // Each document asked about stops, its files are handled as answered, and closeOne closes
    // it. False when one could not be closed (it and those after it stay open).
    bool CarryOut(const std::string& stopReason, const std::function<void(CKavDoc&)>& closeOne);

private:
    std::vector<std::pair<CKavDoc*, CClosePlan>> m_plans;
};
