#pragma once
// Closing several documents as one decision (the program's exit): every question of every
// document is asked first; only when none was cancelled is anything stopped or changed. While
// the decision is pending the documents begin nothing new and keep no new frame, so that the
// counts the questions give are those the answers act on.

#include "app/document/output_files.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class CKavDoc;

class CCloseDecision {
public:
    CCloseDecision() = default;
    // The open documents: a held document closed meanwhile by another way (a follower closed
    // by its station) is not touched again.
    explicit CCloseDecision(std::function<std::vector<CKavDoc*>()> openDocuments)
        : m_openDocuments(std::move(openDocuments))
    {
    }
    // Documents still held (not closed) take up their runs again.
    ~CCloseDecision();
    CCloseDecision(const CCloseDecision&) = delete;
    CCloseDecision& operator=(const CCloseDecision&) = delete;

    // The documents begin nothing new until the decision is carried out or dropped (a question
    // asked before the close questions, such as whether to close a running station, holds them
    // too). Ask holds them as well.
    void Hold(const std::vector<CKavDoc*>& documents);
    // Asks each document's close questions in turn; false at the first Cancel, with nothing
    // stopped or changed, the status line saying so and every document running on.
    bool Ask(const std::vector<CKavDoc*>& documents);
    // Each document asked about stops, its files are handled as answered, and closeOne closes
    // it. False when one could not be closed (it and those after it stay open and run on).
    bool CarryOut(const std::string& stopReason, const std::function<void(CKavDoc&)>& closeOne);
    // Lets every held document run on (nothing closes).
    void Drop();

private:
    void Release(CKavDoc& document, bool closing);

    std::vector<std::pair<CKavDoc*, CClosePlan>> m_plans;
    bool IsOpen(const CKavDoc* document) const;

    std::function<std::vector<CKavDoc*>()> m_openDocuments;
    std::vector<CKavDoc*> m_held;
};
