/*
 * Decides whether an output may be written to a path and puts the reason in the report when it may
 * not. CheckOutputPath goes through the refusals that need no answer first: special files, the
 * caller's other files, then the held files. Only then does MayReplace look at the existing
 * content and perhaps ask, so nobody is asked about a path that is refused anyway. The comparisons
 * go through NameSameFile, with relative paths taken against the same folder.
 */
#include "core/util/output_path_check.h"

#include "platform/held_files.h"
#include "platform/user_questions.h"
#include "platform/user_report.h"

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The path as the process would open it from folder.
fs::path Resolved(const std::string& path, const std::string& folder)
{
    fs::path p(path);
    if (p.is_relative())
        p = (folder.empty() ? fs::current_path() : fs::path(folder)) / p;
    std::error_code error;
    // Follows links in the part of the path that exists and tidies the rest as text, so an output
    // not yet created can be compared too. When this fails, "." and ".." are removed by text
    // alone.
    fs::path canonical = fs::weakly_canonical(p, error);
    return error ? p.lexically_normal() : canonical;
}

// Something at the path, a link (even a dangling one) included.
bool ExistsAt(const std::string& path, const std::string& folder)
{
    fs::path p(path);
    if (p.is_relative())
        p = (folder.empty() ? fs::current_path() : fs::path(folder)) / p;
    // lstat looks at the link itself; stat would report a dangling link as nothing there.
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

// An existing file that holds data of another kind than the output (with anyContent: any
// existing file) is replaced only on a Yes.
bool MayReplace(const SNamedFile& output, const std::string& folder, const std::string& writer,
                const SReplacing& replacing, CUserReport& report)
{
    if (!replacing.checkContent)
        return true;
    const SStoredData existing = StoredDataOf(output.path, folder);
    // Without anyContent, a file that holds no kept kind of data, or the same kind as the output,
    // passes without a question.
    const bool asked = replacing.anyContent ? ExistsAt(output.path, folder) : existing.IsKept() && existing != replacing.own;
    if (!asked)
        return true;
    // Agreed paths are compared as files, not as text: consent for "out.txt" also covers
    // "./out.txt".
    if (replacing.agreed)
        for (const std::string& agreed : *replacing.agreed)
            if (NameSameFile(output.path, agreed, folder))
                return true;
    const std::string holds = existing.IsKept() ? DescribeStoredData(existing) : "data this run did not make";
    const std::string kept = "The " + output.label + " " + output.path + " already holds " + holds + ". " + writer +
                             " does not replace it unasked: the file is kept; choose another path.";
    if (!replacing.questions) {
        report.Box(kept);
        return false;
    }
    const std::string question =
        output.path + "\nThis file already exists and holds " + holds + ".\n\nReplace it with the " + output.label + "?";
    // An answer other than Yes keeps the file. A Yes is remembered in the agreed list, so a later
    // check given the same list does not ask again.
    if (replacing.questions->Ask(question, MessageButtons::YesNo, MessageIcon::Exclamation) == MessageAnswer::Yes) {
        if (replacing.agreed)
            replacing.agreed->push_back(output.path);
        return true;
    }
    report.StatusLine(kept, true);
    return false;
}

} // namespace

bool NameSameFile(const std::string& a, const std::string& b, const std::string& folder)
{
    if (a.empty() || b.empty())
        return false;
    const fs::path pa = Resolved(a, folder), pb = Resolved(b, folder);
    struct stat sa {}, sb {};
    const bool existsA = ::stat(pa.c_str(), &sa) == 0, existsB = ::stat(pb.c_str(), &sb) == 0;
    // Device and inode must decide here, since two hard links to one file have different resolved
    // paths. If either file is missing, the paths are compared: "./a.txt" and "a.txt" match before
    // the file exists.
    if (existsA && existsB)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return pa == pb;
}

std::string SpecialFileKind(const std::string& path, const std::string& folder)
{
    if (path.empty())
        return {};
    struct stat st {};
    // A failed stat counts as nothing there, whatever its reason.
    if (::stat(Resolved(path, folder).c_str(), &st) != 0)
        return {};
    if (S_ISREG(st.st_mode))
        return {};
    if (S_ISDIR(st.st_mode))
        return "a directory";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return "a device";
    if (S_ISFIFO(st.st_mode))
        return "a FIFO";
    if (S_ISSOCK(st.st_mode))
        return "a socket";
    return "a special file";
}

bool CheckOutputPath(const SNamedFile& output, const std::vector<SNamedFile>& others, const std::string& folder,
                     const std::string& writer, CUserReport& report, const SReplacing& replacing)
{
    if (output.path.empty())
        return true;
    if (const std::string special = SpecialFileKind(output.path, folder); !special.empty()) {
        report.Box("The " + output.label + " " + output.path + " is " + special + ", not a file. " + writer +
                   " does not write over it: choose another path.");
        return false;
    }
    for (const SNamedFile& other : others) {
        // The address test lets output itself be an element of others; a copy of it would be
        // refused as the same file.
        if (&other == &output || !NameSameFile(output.path, other.path, folder))
            continue;
        report.Box("The " + output.label + " " + output.path + " is the same file as the " + other.label + " " +
                   other.path + ". " + writer + " does not write over it: choose another path.");
        return false;
    }
    for (const CHeldFiles::SFile& held : HeldFiles().Files()) {
        if (!NameSameFile(output.path, held.path, folder))
            continue;
        report.Box("The " + output.label + " " + output.path + " is the same file as the " + held.label + " " +
                   held.path + ". " + writer + " does not write over it: choose another path.");
        return false;
    }
    return MayReplace(output, folder, writer, replacing, report);
}
