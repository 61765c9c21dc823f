#pragma once
// A status-log sink that keeps the lines written to it, for the tests to read.

#include "platform/status_reporting.h"

#include <string>
#include <vector>

struct CCollectingSink : IStatusLogSink {
    std::vector<std::string> lines;
    void Write(const std::string& text) override { lines.push_back(text); }
};
