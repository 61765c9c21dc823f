/*
 * Wraps QFileDialog with a memory kept in the profile under a section named after the title.
 * DoModal asks GetStartFromProfile where to open, sets up and runs the Qt dialog, then hands the
 * result to AcceptChoice, which fills the members behind the getters and saves through
 * StoreChoice. Filters arrive as one string with '|' between the parts; they are parsed into pairs
 * and rewritten in Qt's form. Filter indexes are 1-based outside the Qt calls.
 */
#include "plotting/widgets/persistent_file_dialog.h"

#include "platform/settings_store.h"

#include <QFileDialog>
#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {
constexpr const char* kLastFileKey = "LastSelectedFile";
constexpr const char* kLastFilterKey = "LastFilterIndex";

std::string Lower(std::string s)
{
    // Taken as unsigned char because tolower is undefined for negative values other than EOF,
    // which a plain char may hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Blanks are dropped and empty pieces skipped: "*.jpg; *.jpeg;" gives "*.jpg" and "*.jpeg".
std::vector<std::string> SplitPatterns(const std::string& pattern)
{
    std::vector<std::string> out;
    std::string current;
    for (char c : pattern) {
        if (c == ';') {
            if (!current.empty()) out.push_back(current);
            current.clear();
        } else if (c != ' ') {
            current += c;
        }
    }
    if (!current.empty()) out.push_back(current);
    return out;
}

std::string Extension(const std::string& path)
{
    // The folders are cut off first, so a dot in a folder name is not taken for an extension.
    // "a.tar.gz" gives "gz"; a name without a dot gives an empty string.
    const std::string name = std::filesystem::path(path).filename().string();
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// The Qt form of one filter pair: "Bitmap (*.bmp)"; "*.*" means every file here.
QString QtNameFilter(const CFileDialogFilter& f)
{
    QString description = QString::fromStdString(f.description).trimmed();
    // Removes a closing bracket group from the description, since the patterns are appended in
    // brackets below; otherwise "Bitmap (*.bmp)" would show them twice.
    description.remove(QRegularExpression(R"(\s*\([^()]*\)$)"));
    QStringList patterns;
    for (const std::string& p : SplitPatterns(f.pattern))
        patterns << (p == "*.*" ? QStringLiteral("*") : QString::fromStdString(p));
    return description + " (" + patterns.join(' ') + ")";
}
} // namespace

std::vector<CFileDialogFilter> ParseFileDialogFilter(const std::string& filter)
{
    std::vector<std::string> parts;
    std::string current;
    for (char c : filter) {
        if (c == '|') {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) parts.push_back(current);
    std::vector<CFileDialogFilter> filters;
    // "A|*.a|B|*.b||" splits into five parts, the last one empty; it has no partner, so the loop
    // ends with two filters. A description left without a pattern is dropped the same way.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty()) break; // the closing "||"
        filters.push_back({parts[i], parts[i + 1]});
    }
    return filters;
}

CPersistentFileDialog::CPersistentFileDialog(const char* title, bool keepFilter, bool openFileDialog,
                                             const char* defaultExtension, const char* fileName,
                                             unsigned flags, const char* filter, QWidget* parent)
    : m_title(title ? title : ""), m_keepFilter(keepFilter), m_openFileDialog(openFileDialog),
      m_defaultExtension(defaultExtension ? defaultExtension : ""), m_fileName(fileName ? fileName : ""),
      m_flags(flags), m_filter(filter ? filter : ""), m_parent(parent)
{
}

CPersistentFileDialog::~CPersistentFileDialog() = default;

std::string CPersistentFileDialog::GetProfileSection(const std::string& title)
{
    // Titles that differ only in blanks share one section, and so one remembered file.
    std::string section;
    for (char c : title)
        if (c != ' ') section += c;
    return section + "Dialog";
}

CFileDialogStart CPersistentFileDialog::GetStartFromProfile() const
{
    CFileDialogStart start;
    start.defaultExtension = m_defaultExtension;
    start.fileName = m_fileName;
    const std::string last = GetProfileString(GetProfileSection(), kLastFileKey, "");
    if (last.empty()) return start;

    start.folder = std::filesystem::path(last).parent_path().string();
    // With the filter kept, only the folder comes from the remembered file; the extension and name
    // stay those given to the constructor.
    if (m_keepFilter) return start;
    const std::string ext = Lower(Extension(last));
    if (ext.empty()) return start;
    const auto filters = ParseFileDialogFilter(m_filter);
    for (std::size_t i = 0; i < filters.size(); ++i) {
        for (const std::string& p : SplitPatterns(filters[i].pattern)) {
            // The first filter naming the extension wins, whatever the case. After "plot.BMP", a
            // pattern "*.bmp" in the second filter gives extension "bmp", name "*.bmp" and index
            // 2. An extension that no pattern names leaves the defaults, as "*.*" is compared
            // literally.
            if (Lower(p) == "*." + ext) {
                start.defaultExtension = p.substr(2);
                start.fileName = p;
                start.filterIndex = static_cast<int>(i) + 1;
                return start;
            }
        }
    }
    return start;
}

void CPersistentFileDialog::StoreChoice(const std::vector<std::string>& paths, int filterIndex)
{
    // An empty choice leaves the remembered one untouched.
    if (paths.empty()) return;
    WriteProfileString(GetProfileSection(), kLastFileKey, paths.front());
    WriteProfileInt(GetProfileSection(), kLastFilterKey, filterIndex);
}

int CPersistentFileDialog::AcceptChoice(const std::vector<std::string>& paths, int filterIndex)
{
    // Must be set before GetFileExt, which reads the first of these paths.
    m_paths = paths;
    m_filterIndex = filterIndex;
    const std::string ext = GetFileExt();
    // Compared with the extension given to the constructor, not the one GetStartFromProfile may
    // have picked. The flag is also cleared on a match, so an earlier choice leaves no trace in
    // it.
    if (Lower(ext) != Lower(m_defaultExtension))
        m_flags |= OFN_EXTENSIONDIFFERENT;
    else
        m_flags &= ~OFN_EXTENSIONDIFFERENT;
    StoreChoice(paths, filterIndex);
    return IDOK;
}

std::string CPersistentFileDialog::GetFileExt() const { return Extension(GetPathName()); }

std::string CPersistentFileDialog::GetFileName() const
{
    return std::filesystem::path(GetPathName()).filename().string();
}

int CPersistentFileDialog::DoModal()
{
    const CFileDialogStart start = GetStartFromProfile();
    const auto filters = ParseFileDialogFilter(m_filter);

    QFileDialog dialog(m_parent, QString::fromStdString(m_title));
    dialog.setAcceptMode(m_openFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    if (m_openFileDialog)
        dialog.setFileMode((m_flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles
                           : (m_flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                           : QFileDialog::AnyFile);
    else
        dialog.setFileMode(QFileDialog::AnyFile);
    // Qt asks before overwriting unless told not to, so the question is switched off when the flag
    // is missing.
    if (!m_openFileDialog && !(m_flags & OFN_OVERWRITEPROMPT))
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(QString::fromStdString(start.defaultExtension));

    QStringList nameFilters;
    // Built in the order of the parsed filters, so a position in this list plus one is the filter
    // index in both directions.
    for (const auto& f : filters) nameFilters << QtNameFilter(f);
    if (!nameFilters.isEmpty()) {
        dialog.setNameFilters(nameFilters);
        if (start.filterIndex >= 1 && start.filterIndex <= nameFilters.size())
            dialog.selectNameFilter(nameFilters[start.filterIndex - 1]);
    }
    if (!start.folder.empty()) dialog.setDirectory(QString::fromStdString(start.folder));
    // A pattern such as "*.bmp" only chooses the filter; a real name is offered as the choice.
    if (!start.fileName.empty() && start.fileName.find_first_of("*?") == std::string::npos)
        dialog.selectFile(QString::fromStdString(start.fileName));

    // Leaving here on cancel keeps the previous paths, flags and remembered file.
    if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return IDCANCEL;
    std::vector<std::string> paths;
    for (const QString& p : chosen) paths.push_back(p.toStdString());
    // indexOf gives -1 when the selected filter is not in the list, as when there are no filters;
    // that would make 0, so the index is raised to 1.
    const int filterIndex = std::max(1, static_cast<int>(nameFilters.indexOf(dialog.selectedNameFilter())) + 1);
    return AcceptChoice(paths, filterIndex);
}
