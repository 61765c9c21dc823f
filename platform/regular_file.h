#pragma once
// Opening only what is a regular file. A FIFO blocks an open for reading until a writer comes,
// a device such as /dev/zero never ends, a folder is no document: each is refused with a
// message that says what the path names. The open itself uses O_NONBLOCK and checks the
// opened descriptor, so nothing blocks and nothing is swapped between the check and the read.

#include <functional>
#include <string>
#include <sys/types.h>

enum class EFileKind { Regular, Missing, Folder, Fifo, Device, Socket, Other, NoAnswer };

// Opens the path with the open(2) flags (O_NONBLOCK is added for the open and cleared after)
// and returns the descriptor when it names a regular file. Otherwise -1 with errno set (EISDIR
// for a folder, ENODEV for anything else that is not a regular file, the open's own error when
// it failed) and kind, when given, telling what the path names.
int OpenRegularFile(const std::string& path, int flags, mode_t mode = 0666, EFileKind* kind = nullptr);

// What the path names, found without blocking (an open with O_NONBLOCK, closed at once).
EFileKind GetFileKind(const std::string& path);

// As GetFileKind, on a worker thread, so that a path on a network share that does not answer
// cannot hold the caller: NoAnswer after timeoutMs (the worker is left to end alone). look
// stands in for GetFileKind in tests.
EFileKind GetFileKindWithin(const std::string& path, int timeoutMs,
                            std::function<EFileKind(const std::string&)> look = GetFileKind);

// "a FIFO", "a device", "a folder", ...
const char* DescribeFileKind(EFileKind kind);

// How long a path that may hang (on a network share) may take to answer an open.
constexpr int kNetworkAnswerMs = 5000;

// Which paths may hang and how a look at one is bounded. The program makes it from its mount
// table (network file systems) and hands it to the opens that check first, through their hosts;
// a test gives a share that never answers and less time than the user's 5 s. Empty: no path
// may hang.
struct SNetworkShares {
    std::function<bool(const std::string&)> mayHang;
    // What looks at a path that may hang, on a worker; none: GetFileKind.
    std::function<EFileKind(const std::string&)> look;
    int answerMs = kNetworkAnswerMs;

    bool MayHang(const std::string& path) const { return mayHang && mayHang(path); }
};

// What the path names; a path that may hang is looked at on a worker (GetFileKindWithin,
// shares.answerMs), so every open that checks first is bounded the same way.
EFileKind GetFileKindBounded(const std::string& path, const SNetworkShares& shares);

// Why the path cannot be opened as a file: "<path> is not a regular file (it is a FIFO).", "<path>
// did not answer within 5 s (...)" (answerMs in seconds); empty when it names a regular file or
// nothing at all (the caller's open then says it is missing).
std::string WhyNotARegularFile(const std::string& path, EFileKind kind, int answerMs = kNetworkAnswerMs);
// WhyNotARegularFile of GetFileKindBounded.
std::string CheckRegularFile(const std::string& path, const SNetworkShares& shares);
