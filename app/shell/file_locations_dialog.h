#pragma once
// The File Locations dialog: the three configurable folders, each shown as its label and its
// folder (or the placeholder while the default is used), with Modify... and Use Default.

#include "app/shell/browse_for_folder_dialog.h"
#include "core/util/file_locations.h"

#include <QDialog>

#include <vector>

class QTreeWidget;

class CFileLocationsDialog : public QDialog {
    Q_OBJECT
public:
    // Works on the caller's working copy of the entries.
    CFileLocationsDialog(std::vector<CFileLocationEntry>& entries, QWidget* parent = nullptr);

    // What Modify browses with (the desktop's folder dialog unless the owner sets another).
    void SetFolderChooser(CBrowseForFolderDialog::Chooser chooser) { m_folderChooser = std::move(chooser); }

    // The two buttons, for the selected line.
    void OnModify();
    void OnUseDefault();
    // The text of one line: the label, a tab, the shown path.
    QString LineText(int index) const;
    QTreeWidget* List() const { return m_list; }

private:
    void RebuildLine(int index);
    bool HasSelection();

    std::vector<CFileLocationEntry>& m_entries;
    QTreeWidget* m_list;
    CBrowseForFolderDialog::Chooser m_folderChooser;
};

// Runs the dialog on the working copy; true on OK (the callback of CFileLocations::Edit).
bool RunFileLocationsDialog(std::vector<CFileLocationEntry>& entries, QWidget* parent);
