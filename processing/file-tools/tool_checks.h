#pragma once
// Pieces the file tools' checks share.

#include <string>

// The control a failed check puts the focus on (the dialogs map it to their widgets).
enum class EToolFocus { None, InputButton, OutputButton, BackgroundButton, SignalButton, FirstBox, LastBox,
                        FirstBackgroundBox, LastBackgroundBox, FirstSignalBox, LastSignalBox, TruncateEndBox };

struct SToolCheck {
    bool ok = true;
    EToolFocus focus = EToolFocus::None;
    static SToolCheck Pass() { return {}; }
    static SToolCheck Fail(EToolFocus focus) { return {false, focus}; }
};

// True when both paths name the same file: NameSameFile (core/util/output_path_check.h), the
// paths' text equal included.
bool IsSameFile(const std::string& a, const std::string& b);

// True when the path opens for reading.
bool FileExists(const std::string& path);

// The extension after the last dot of the file name, in lower case; empty without one.
std::string LowerFileExtension(const std::string& path);

// Longest output name the tools accept.
constexpr size_t kMaxOutputPath = 260;
