/*
 * Decides which results files a summary takes, checks the typed start date and tells whether an
 * output path is one of the inputs. The file name test and the date parser both read numbers
 * through ReadLeadingNumber, which turns text without digits into 0, so their lower limit of 1 is
 * what rejects a month or day that is not a number. The functions share no state and can be called
 * in any order.
 */
#include "reports/statistics/summary_selection.h"

#include "core/util/path_utils.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sys/stat.h>

int ReadLeadingNumber(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        value = value * 10 + (text[i++] - '0');
        // Capping after each digit keeps the next multiplication far inside long long, however
        // many digits follow. The cap is one above the int maximum so that -2147483648 can still
        // be reached; the final clamp brings a positive value down to 2147483647.
        if (value > 2147483647LL) value = 2147483648LL; // saturates; no valid field is this large
    }
    if (negative) value = -value;
    return static_cast<int>(std::clamp<long long>(value, -2147483647LL - 1, 2147483647LL));
}

bool IsDefaultResultsFileName(const std::string& path, bool sumAllBeamPaths)
{
    if (sumAllBeamPaths) return true;
    const std::string name = GetPathFileName(path);
    if (name.size() < 4) return false;
    // "0315" gives month 3 and day 15, and so does "3-15", since reading stops at the dash. The
    // day is not matched to the month: "0231" passes.
    const int month = ReadLeadingNumber(name.substr(0, 2));
    const int day = ReadLeadingNumber(name.substr(2, 2));
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

namespace {
std::string Lower(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
} // namespace

bool HasExtensionIgnoringCase(const std::string& path, const std::string& extension)
{
    return Lower(GetPathExtension(path)) == Lower(extension);
}

std::vector<std::string> FillFilesFromFolder(const std::string& folder, bool sumAllBeamPaths)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    // The error_code forms report failure without throwing: an unreadable folder gives an empty
    // list, and a failure part way keeps the names found so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code statusError;
        // Has its own error variable, so one entry whose status cannot be read is skipped without
        // ending the loop.
        if (!it->is_regular_file(statusError)) continue;
        const std::string name = it->path().filename().string();
        if (!HasExtensionIgnoringCase(name, "rlt")) continue;
        names.push_back(name);
    }
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string la = Lower(a), lb = Lower(b);
        // Names that differ only in case fall back to the exact comparison, so the order does not
        // depend on how the folder lists them.
        return la != lb ? la < lb : a < b;
    });
    std::string prefix = folder;
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    std::vector<std::string> files;
    for (const std::string& name : names) {
        if (!IsDefaultResultsFileName(name, sumAllBeamPaths)) continue;
        std::string resolved;
        files.push_back(GetShellResolvedPath(prefix + name, resolved) ? resolved : prefix + name);
    }
    return files;
}

bool ParseSummaryStartDate(const std::string& text, bool monthly, int& year, int& month, int& day)
{
    const std::size_t first = text.find('/');
    if (text.empty() || first == std::string::npos) return false;
    const int m = ReadLeadingNumber(text.substr(0, first));
    if (m < 1 || m > 12) return false;
    // Two separate slashes are required. In "3/15/97" they stand at 1 and 4, giving 3, 15 and
    // 1997.
    const std::size_t last = text.rfind('/');
    if (last == first) return false;
    int d = 1;
    if (!monthly) {
        d = ReadLeadingNumber(text.substr(first + 1, last - first - 1));
        if (d < 1 || d > 31) return false;
    }
    int y = ReadLeadingNumber(text.substr(last + 1));
    // 94 becomes 1994, but 38 becomes 2038 and fails the range test below.
    if (y >= 0 && y < 100) y += y >= 94 ? 1900 : 2000;
    if (y < 1994 || y > 2037) return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    const int length = m == 2 && leap ? 29 : kDays[m - 1];
    if (d > length) return false;
    // Set only after every test has passed, so a refused date leaves the caller's values alone.
    year = y;
    month = m;
    day = d;
    return true;
}

bool IsSameExistingFile(const std::string& first, const std::string& second)
{
    struct stat a {}, b {};
    if (first.empty() || second.empty()) return false;
    // stat follows symbolic links, so a link and its target count as one file, as do two hard
    // links.
    if (::stat(first.c_str(), &a) != 0 || ::stat(second.c_str(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool OutputIsOneOfInputs(const std::string& output, const std::vector<std::string>& inputs)
{
    // The text comparison also catches an equal path whose file does not exist, where the inode
    // test says false.
    for (const std::string& input : inputs)
        if (input == output || IsSameExistingFile(input, output)) return true;
    return false;
}
