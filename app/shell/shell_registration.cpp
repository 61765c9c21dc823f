/*
 * Registers the program with the Linux desktop for the current user and takes it out again. The
 * Build functions only produce text, and the functions that add or remove defaults turn old list
 * text into new, so writing to disk stays in the register and unregister functions and their small
 * helpers. A file is written only when its text differs. Both directions note in a flag whether
 * the MIME package or the desktop entry changed, and that flag decides whether the database tools
 * run at the end. The first failure stops the run and leaves its message in error.
 */
#include "app/shell/shell_registration.h"

#include "app/shell/desktop_entry.h"
#include "core/spectra/ida_file_header.h"
#include "core/util/lower_case.h"
#include "platform/xdg_folders.h"
#include "platform/atomic_file.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

// Serves both as the file name in the applications folder and as the value looked for and written
// in mimeapps.list. It stays outside the anonymous namespace because the header declares it
// extern.
const char* const kDesktopEntryName = "sorvane.desktop";

namespace {
const char* const kDefaultGroup = "[Default Applications]";

// Strips carriage returns too, so a list with CR LF line ends still matches group names and keys.
// Text of blanks alone gives an empty string; without that early return, substr would throw on
// npos.
std::string TrimmedText(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// A final newline yields no extra empty line: "a\nb\n" and "a\nb" both give two lines.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Ends every line with a newline, the last one included, so a list that lacked its final newline
// comes back from SplitLines and JoinLines one character longer.
std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

std::set<std::string> OurMimeTypes()
{
    std::set<std::string> types;
    for (const auto& type : SorvaneShellFileTypes()) types.insert(MimeTypeForTypeId(type.typeId));
    return types;
}

// Writes the file when its content differs; sets changed. False with a message on failure.
bool WriteIfChanged(const std::string& path, const std::string& content, bool& changed,
                    std::string& error)
{
    // changed is set to true but never cleared here, so one flag can gather the outcome of several
    // calls. Skipping equal content keeps repeated registration from touching files or starting
    // the update tools.
    std::string old;
    if (ReadWholeFile(path, old) && old == content) return true;
    if (!WriteFileAtomically(path, content)) {
        error = "Cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    changed = true;
    return true;
}

bool RemoveIfPresent(const std::string& path, bool& changed, std::string& error)
{
    if (std::remove(path.c_str()) == 0) {
        changed = true;
        return true;
    }
    // A file that is already gone counts as success but not as a change, so unregistering twice
    // succeeds and the second run starts no tools.
    if (errno == ENOENT) return true;
    error = "Cannot remove " + path + ": " + std::strerror(errno);
    return false;
}

// The IDA header of a spectrum: "%02d/%02d/%02d" at the date and "%02d:%02d:%02d" at the start
// time, each ended by a NUL. The NULs keep text files out; nested matches must all hold.
std::string IdaHeaderMagic()
{
    struct Byte { size_t offset; const char* value; bool text; };
    const size_t date = CIntFileHdr::kDate, time = CIntFileHdr::kStartTime;
    // Each text has eight characters: in "05/17/24" the slashes stand at 2 and 5 and the NUL at 8.
    // The NUL is matched as a byte because the string type holds readable text.
    const Byte bytes[] = {{date + 2, "/", true}, {date + 5, "/", true}, {date + 8, "0", false},
                          {time + 2, ":", true}, {time + 5, ":", true}, {time + 8, "0", false}};
    std::string xml = "    <magic priority=\"80\">\n";
    std::string indent = "      ";
    // Each match opens inside the one before, since nested matches mean "and" while siblings would
    // mean "or". The indent grows from 6 to 18 spaces over the six tests.
    for (const auto& b : bytes) {
        xml += indent + "<match type=\"" + (b.text ? "string" : "byte") + "\" offset=\"" + std::to_string(b.offset) +
               "\" value=\"" + b.value + "\">\n";
        indent += "  ";
    }
    // Closes from the innermost match outwards. Shrinking the indent before writing puts the first
    // closing tag at 16 spaces, level with the last one opened.
    for (size_t i = std::size(bytes); i-- > 0;) {
        indent.resize(indent.size() - 2);
        xml += indent + "</match>\n";
    }
    return xml + "    </magic>\n";
}

// A path ending in a slash has an empty last component and compares unequal to the same path
// without it, which would defeat the folder comparison in DesktopIconFor. The root "/" stays as it
// is.
std::string WithoutTrailingSlashes(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

void RunDatabaseUpdaters(DesktopDatabaseUpdate update)
{
    // Failures of the tools are not reported: the files are already in place, and a tool that is
    // not installed is skipped.
    if (update == DesktopDatabaseUpdate::None) return;
    const QString dataHome = QString::fromStdString(XdgDataHome());
    const std::pair<const char*, QString> tools[] = {
        {"update-mime-database", dataHome + "/mime"},
        {"update-desktop-database", dataHome + "/applications"},
    };
    for (const auto& [tool, folder] : tools) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool));
        if (program.isEmpty()) continue;
        if (update == DesktopDatabaseUpdate::Wait) {
            QProcess process;
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process.setStandardOutputFile(QProcess::nullDevice());
            process.start(program, {folder});
            // Waits at most 30 seconds for each tool, so a hanging one cannot block the caller for
            // ever. The QProcess is destroyed at the end of the block, which kills a tool still
            // running.
            process.waitForFinished(30000);
        } else {
            QProcess::startDetached(program, {folder});
        }
    }
}
} // namespace

const std::vector<CShellFileType>& SorvaneShellFileTypes()
{
    static const std::vector<CShellFileType> types = {
        {".dat", "Sorvane.Document", "Sorvane Spectrum"},
        {".spi", "Sorvane.ChemicalSetup", "Sorvane Chemical Setup"},
        {".bgd", "Sorvane.BackgroundSpectrum", "Sorvane Background Spectrum"},
        {".rad", "Sorvane.RemoteAccessDefinition", "Sorvane Remote Access Definition"},
        {".rlt", "Sorvane.Results", "Sorvane Results"},
    };
    return types;
}

// Drops everything up to the first dot and lowers the rest: "Sorvane.Results" gives
// "application/x-sorvane-results". An id without a dot is used whole. The desktop entry, the MIME
// package and the default list all take their names from here, so they agree.
std::string MimeTypeForTypeId(const std::string& typeId)
{
    const size_t dot = typeId.find('.');
    return "application/x-sorvane-" + LowerCase(dot == std::string::npos ? typeId : typeId.substr(dot + 1));
}

std::string DesktopEntryPath() { return XdgDataHome() + "/applications/" + kDesktopEntryName; }
std::string MimePackagePath() { return XdgDataHome() + "/mime/packages/sorvane.xml"; }
std::string MimeAppsListPath() { return XdgConfigHome() + "/mimeapps.list"; }
std::string BusServicePath() { return XdgDataHome() + "/dbus-1/services/Sorvane.Document.service"; }

std::string BuildBusService(const std::string& programPath)
{
    // The bus reads Exec as a shell would: in double quotes a backslash keeps \ " $ ` literal.
    std::string quoted = "\"";
    // For example, /opt/a$b/sorvane becomes "/opt/a\$b/sorvane" with the quotes included, so the
    // dollar sign starts no substitution and blanks do not split the path.
    for (char c : programPath) {
        if (c == '\\' || c == '"' || c == '$' || c == '`') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return "[D-BUS Service]\n"
           "Name=Sorvane.Document\n"
           "Exec=" + quoted + " -Automation\n";
}

std::string DesktopIconFor(const std::string& programPath)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // For /opt/sorvane/bin/sorvane this is /opt/sorvane/share. The weak form resolves links yet
    // accepts parts that do not exist, so a missing share folder leads to the theme name and not
    // to an error.
    const fs::path share = fs::weakly_canonical(fs::path(programPath).parent_path() / "../share", error);
    const fs::path icon = share / "icons/hicolor/scalable/apps/sorvane.svg";
    if (error || !fs::is_regular_file(icon, error)) return "sorvane";
    // The user's data folder comes first, then the system list. An unset or empty XDG_DATA_DIRS
    // falls back to the two standard folders.
    std::vector<std::string> searched{XdgDataHome()};
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::istringstream list(dirs && *dirs ? dirs : "/usr/local/share:/usr/share");
    for (std::string dir; std::getline(list, dir, ':');)
        if (!dir.empty()) searched.push_back(dir);
    for (const auto& dir : searched) {
        // Both sides are canonical, so a folder reached through a link still counts as the same
        // one. A folder that cannot be resolved is passed over.
        const fs::path folder = fs::weakly_canonical(WithoutTrailingSlashes(dir), error);
        if (!error && folder == share) return "sorvane";
    }
    return icon.string();
}

std::string BuildDesktopEntry(const std::string& programPath, const std::string& icon)
{
    std::string mimeTypes;
    for (const auto& type : SorvaneShellFileTypes()) mimeTypes += MimeTypeForTypeId(type.typeId) + ";";
    // Two layers of escaping apply: the path is quoted as an Exec argument here, and the whole
    // line is escaped as a desktop string below. The file placeholder %f is left unquoted so that
    // the launcher replaces it with the opened file.
    const std::string exec = JoinExecArguments({QuoteExecArgument(programPath), "%f"});
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.0\n"
           "Name=Sorvane\n"
           "GenericName=FTIR Monitoring Station\n"
           "Comment=Open-path FTIR gas monitoring station\n"
           "Exec=" + EscapeDesktopString(exec) + "\n"
           "Icon=" + EscapeDesktopString(icon) + "\n"
           "Terminal=false\n"
           "Categories=Science;Chemistry;\n"
           "MimeType=" + mimeTypes + "\n";
}

std::string BuildMimePackage()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (const auto& type : SorvaneShellFileTypes()) {
        xml += std::string("  <!-- ") + type.typeId + " -->\n";
        xml += "  <mime-type type=\"" + MimeTypeForTypeId(type.typeId) + "\">\n";
        xml += std::string("    <comment>") + type.typeName + "</comment>\n";
        // The extension is a C string, so it is turned into a std::string first; comparing the
        // pointers would compare addresses and not text.
        if (std::string(type.extension) == ".dat")
            xml += IdaHeaderMagic();
        else
            xml += std::string("    <glob pattern=\"*") + type.extension + "\"/>\n";
        xml += "  </mime-type>\n";
    }
    return xml + "</mime-info>\n";
}

std::string AddDefaultApplications(const std::string& mimeAppsList)
{
    std::vector<std::string> lines = SplitLines(mimeAppsList);
    size_t groupStart = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
        if (TrimmedText(lines[i]) == kDefaultGroup) groupStart = i;
    if (groupStart == lines.size()) {
        if (!lines.empty() && !TrimmedText(lines.back()).empty()) lines.push_back("");
        lines.push_back(kDefaultGroup);
    }
    size_t groupEnd = groupStart + 1;
    std::set<std::string> typesWithDefault;
    // Reads the group up to the next header and collects the keys that have a value. A key with
    // nothing after its equals sign counts as having no default.
    for (; groupEnd < lines.size(); ++groupEnd) {
        const std::string trimmed = TrimmedText(lines[groupEnd]);
        if (!trimmed.empty() && trimmed[0] == '[') break;
        const size_t equals = trimmed.find('=');
        if (equals != std::string::npos && !TrimmedText(trimmed.substr(equals + 1)).empty())
            typesWithDefault.insert(TrimmedText(trimmed.substr(0, equals)));
    }
    // New lines go after the group's last entry, before blank lines that separate groups.
    size_t insertAt = groupEnd;
    while (insertAt > groupStart + 1 && TrimmedText(lines[insertAt - 1]).empty()) --insertAt;
    std::vector<std::string> added;
    for (const auto& type : SorvaneShellFileTypes()) {
        const std::string mime = MimeTypeForTypeId(type.typeId);
        if (!typesWithDefault.count(mime)) added.push_back(mime + "=" + kDesktopEntryName + ";");
    }
    // With the group at 0, one entry at 1, a blank line at 2 and the next header at 3, groupEnd is
    // 3 and insertAt steps back to 2, so the blank line still separates the groups.
    lines.insert(lines.begin() + static_cast<long>(insertAt), added.begin(), added.end());
    return JoinLines(lines);
}

std::string RemoveDefaultApplications(const std::string& mimeAppsList)
{
    const std::set<std::string> ours = OurMimeTypes();
    std::vector<std::string> out;
    bool inGroup = false;
    for (const auto& line : SplitLines(mimeAppsList)) {
        const std::string trimmed = TrimmedText(line);
        // Each header switches the state, so the same MIME types under other groups, such as added
        // associations, pass through unchanged.
        if (!trimmed.empty() && trimmed[0] == '[') inGroup = trimmed == kDefaultGroup;
        const size_t equals = trimmed.find('=');
        if (!inGroup || equals == std::string::npos || !ours.count(TrimmedText(trimmed.substr(0, equals)))) {
            out.push_back(line);
            continue;
        }
        // Rebuilds the value without this program: "sorvane.desktop;other.desktop;" becomes
        // "other.desktop;". If nothing is left, the whole line goes, since a key without a value
        // names no default.
        std::string kept;
        std::istringstream entries(trimmed.substr(equals + 1));
        std::string entry;
        while (std::getline(entries, entry, ';'))
            if (!TrimmedText(entry).empty() && TrimmedText(entry) != kDesktopEntryName) kept += TrimmedText(entry) + ";";
        if (!kept.empty()) out.push_back(TrimmedText(trimmed.substr(0, equals)) + "=" + kept);
    }
    return JoinLines(out);
}

bool RegisterShellFileTypes(const std::string& programPath, DesktopDatabaseUpdate update,
                            std::string& error)
{
    // This flag covers the MIME package and the desktop entry, which the update tools index. The
    // default list and the bus service report to flags of their own, so a change in them alone
    // starts no tool.
    bool changed = false;
    if (!WriteIfChanged(MimePackagePath(), BuildMimePackage(), changed, error)) return false;
    if (!WriteIfChanged(DesktopEntryPath(), BuildDesktopEntry(programPath, DesktopIconFor(programPath)), changed, error))
        return false;
    std::string list;
    ReadWholeFile(MimeAppsListPath(), list);
    bool listChanged = false;
    if (!WriteIfChanged(MimeAppsListPath(), AddDefaultApplications(list), listChanged, error)) return false;
    bool serviceChanged = false;
    if (!WriteIfChanged(BusServicePath(), BuildBusService(programPath), serviceChanged, error)) return false;
    if (changed) RunDatabaseUpdaters(update);
    return true;
}

bool UnregisterShellFileTypes(DesktopDatabaseUpdate update, std::string& error)
{
    bool changed = false;
    if (!RemoveIfPresent(DesktopEntryPath(), changed, error)) return false;
    if (!RemoveIfPresent(MimePackagePath(), changed, error)) return false;
    bool serviceRemoved = false;
    if (!RemoveIfPresent(BusServicePath(), serviceRemoved, error)) return false;
    std::string list;
    if (ReadWholeFile(MimeAppsListPath(), list)) {
        bool listChanged = false;
        // Takes out defaults naming this program even where the user chose it by hand. The
        // comparison keeps a list without such entries from being written again.
        const std::string without = RemoveDefaultApplications(list);
        if (without != list && !WriteIfChanged(MimeAppsListPath(), without, listChanged, error))
            return false;
    }
    if (changed) RunDatabaseUpdaters(update);
    return true;
}
