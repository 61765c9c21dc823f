#pragma once
// A file dialog that remembers, per dialog title, the last file chosen and its filter, and
// reopens in that file's folder with the filter of that file's extension selected.
// Profile section: the title without blanks followed by "Dialog" ("Export To SVG" ->
// "ExportToSVGDialog"); keys "LastSelectedFile" and "LastFilterIndex" (1-based).
//
// The filter is given the classic way: "Bitmap (*.bmp)|*.bmp|All Files (*.*)|*.*||".

#include "plotting/widgets/dialog_ids.h"

#include <string>
#include <utility>
#include <vector>

class QWidget;

// One description/pattern pair of a filter; patterns separated by ';'.
struct CFileDialogFilter {
    std::string description;
    std::string pattern;
};
std::vector<CFileDialogFilter> ParseFileDialogFilter(const std::string& filter);

// Where a dialog opens, from its remembered file.
struct CFileDialogStart {
    std::string folder;           // empty: wherever the dialog starts by itself
    std::string defaultExtension; // without the dot
    std::string fileName;         // initial name or "*.ext" pattern
    int filterIndex = 1;          // 1-based
};

class CPersistentFileDialog {
public:
    CPersistentFileDialog(const char* title, bool keepFilter, bool openFileDialog,
                          const char* defaultExtension, const char* fileName, unsigned flags,
                          const char* filter, QWidget* parent = nullptr);
    virtual ~CPersistentFileDialog();

    static std::string GetProfileSection(const std::string& title);
    std::string GetProfileSection() const { return GetProfileSection(m_title); }

    // Runs the dialog; IDOK or IDCANCEL. On OK the choice is remembered.
    virtual int DoModal();

    // What DoModal does around the dialog, usable without showing one.
    CFileDialogStart GetStartFromProfile() const;
    // Remembers a confirmed choice: the first path and the filter index.
    void StoreChoice(const std::vector<std::string>& paths, int filterIndex);

    // The choice after OK.
    std::string GetPathName() const { return m_paths.empty() ? std::string() : m_paths.front(); }
    const std::vector<std::string>& GetPathNames() const { return m_paths; }
    std::string GetFileExt() const;   // extension of the chosen file, without the dot
    std::string GetFileName() const;  // file name without folders
    int GetFilterIndex() const { return m_filterIndex; }
    // OFN_EXTENSIONDIFFERENT is set after OK when the chosen extension differs from the default.
    unsigned GetFlags() const { return m_flags; }
    bool IsExtensionDifferent() const { return (m_flags & OFN_EXTENSIONDIFFERENT) != 0; }

    // Accepts a choice as the dialog's OK does (paths, 1-based filter index) and returns IDOK.
    int AcceptChoice(const std::vector<std::string>& paths, int filterIndex);

private:
    std::string m_title;
    bool m_keepFilter;
    bool m_openFileDialog;
    std::string m_defaultExtension;
    std::string m_fileName;
    unsigned m_flags;
    std::string m_filter;
    QWidget* m_parent;
    std::vector<std::string> m_paths;
    int m_filterIndex = 1;
};
