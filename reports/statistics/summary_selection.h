#pragma once
// What the summary statistics dialog decides before an analysis runs, without its window:
// which results files a summary may take (their names carry the month, the day and the beam
// path), the files of a folder chosen automatically, the interval start date typed by the
// user, and whether an output path is one of the inputs.

#include <string>
#include <vector>

// The number read from the leading decimal digits of the text, after optional blanks and a
// sign; anything after the digits is ignored; no digits read as 0.
int ReadLeadingNumber(const std::string& text);

// True when the file name's extension (after its last '.') is the given one, letter case ignored.
bool HasExtensionIgnoringCase(const std::string& path, const std::string& extension);

// Every path while all beam paths are summed together; otherwise the file name must start with
// a month (1 to 12) in its first two characters and a day (1 to 31) in the next two.
bool IsDefaultResultsFileName(const std::string& path, bool sumAllBeamPaths);

// The regular files of the folder whose extension is "rlt" in any letter case and whose names
// pass IsDefaultResultsFileName, in name order ignoring case, each as its canonical path (the
// folder + name when that cannot be resolved). The folder may end in '/'.
std::vector<std::string> FillFilesFromFolder(const std::string& folder, bool sumAllBeamPaths);

// The interval start date "month/day/year" (numbers read as ReadLeadingNumber does). Monthly
// intervals start on the 1st whatever the day. Two-digit years: 94 to 99 are 1994 to 1999, 0 to
// 93 are 2000 to 2093; the year must be 1994 to 2037 and the day must exist in its month.
// False (fields unchanged) for a date that breaks a rule.
bool ParseSummaryStartDate(const std::string& text, bool monthly, int& year, int& month, int& day);

// True when both paths name the same existing file (same device and inode), whatever their
// texts; false when either does not exist.
bool IsSameExistingFile(const std::string& first, const std::string& second);
// True when the output is the same text as one of the inputs or the same existing file.
bool OutputIsOneOfInputs(const std::string& output, const std::vector<std::string>& inputs);
