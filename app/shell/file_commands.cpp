/*
 * Carries out the File menu's new, open, save-as and recent-file commands on the frame's document
 * windows. The commands that create or open documents end by updating the document commands, so
 * menus match the document now active. The open and save choosers and the File New prompts can be
 * replaced; otherwise the program's own dialogs run. The document windows may be absent, so they
 * are looked up and tested at each use.
 */
#include "app/shell/file_commands.h"

#include "app/shell/command_ids.h"
#include "app/shell/document_commands.h"
#include "app/shell/main_frame.h"
#include "app/windows/document_windows.h"
#include "app/windows/file_new_prompts.h"
#include "platform/status_reporting.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

namespace {
// Qt separates the filters by two semicolons. Save As appends this same list after the document's
// own kind.
const char* const kOpenFilter = "Result (*.rlt);;Collection (*.dat);;Spectrum (*.spc);;Background (*.bgd);;"
                                "Chemical Setup (*.spi);;Remote Access (*.rad);;All files (*)";
} // namespace

CDocumentWindows* CFileCommands::DocumentWindows() const { return m_frame.Documents().GetDocumentWindows(); }

void CFileCommands::OnFileNew()
{
    if (!DocumentWindows())
        return;
    CFileNewDialogPrompts dialogs(&m_frame);
    RunFileNew(*DocumentWindows(), m_fileNewPrompts ? *m_fileNewPrompts : static_cast<IFileNewPrompts&>(dialogs));
    m_frame.Documents().UpdateDocumentCommands();
}

// Call this once: the entry actions are appended to m_recentFileActions, whose index is the index
// in the recent list. They are made for the full list size here and later only shown, hidden or
// renamed.
void CFileCommands::CreateRecentFileMenu(QMenu* file)
{
    m_fileMenu = file;
    // The placeholder shows, disabled, while the list is empty.
    m_frame.AddCommand(file, tr("Recent File"), ID_FILE_MRU_FILE1, tr("Open this document"));
    for (int i = 0; i < CRecentFileList::kSize; ++i) {
        auto* action = new QAction(&m_frame);
        action->setObjectName(QStringLiteral("RecentFile%1").arg(i + 1));
        action->setStatusTip(tr("Open this document"));
        connect(action, &QAction::triggered, this, [this, i] {
            OnOpenRecentFile(i);
            // Entry i reports the first recent-file id plus i, so the third entry reports
            // ID_FILE_MRU_FILE1 + 2.
            emit m_frame.CommandExecuted(ID_FILE_MRU_FILE1 + i);
        });
        file->addAction(action);
        m_recentFileActions.push_back(action);
    }
    connect(file, &QMenu::aboutToShow, this, [this] { UpdateRecentFileMenu(); });
}

void CFileCommands::UpdateRecentFileMenu()
{
    const CRecentFileList* list = DocumentWindows() ? &DocumentWindows()->GetRecentFileList() : nullptr;
    const int count = list ? static_cast<int>(list->GetEntries().size()) : 0;
    if (QAction* placeholder = m_frame.FindAction(ID_FILE_MRU_FILE1))
        placeholder->setVisible(count == 0);
    // With three files in the list, actions 0 to 2 get their text and show, the rest hide, and the
    // placeholder is hidden.
    for (int i = 0; i < static_cast<int>(m_recentFileActions.size()); ++i) {
        QAction* action = m_recentFileActions[i];
        action->setVisible(i < count);
        if (i < count)
            action->setText(QString::fromStdString(list->GetMenuText(i)));
    }
}

void CFileCommands::OnOpenRecentFile(int index)
{
    if (!DocumentWindows())
        return;
    const std::vector<std::string>& entries = DocumentWindows()->GetRecentFileList().GetEntries();
    if (index < 0 || index >= static_cast<int>(entries.size()))
        return;
    // A copy, because a reference into the list could dangle if opening the file changes the list.
    const std::string path = entries[index];
    DocumentWindows()->OpenDocumentFile(path);
    UpdateRecentFileMenu();
    m_frame.Documents().UpdateDocumentCommands();
}

std::optional<std::string> CFileCommands::ChooseSaveAsPath(const std::string& current)
{
    const QString now = QString::fromStdString(current);
    QString chosen;
    if (m_saveAsChooser) {
        chosen = m_saveAsChooser(now);
    } else {
        // The document's own kind of file: its extension is offered first.
        const QString extension = QFileInfo(now).suffix();
        // For "run.old.spc" the suffix is "spc", so the filter begins with "Files of this document
        // (*.spc)" and the general list follows.
        QString filter = tr(kOpenFilter);
        if (!extension.isEmpty())
            filter = tr("Files of this document (*.%1);;").arg(extension) + filter;
        chosen = QFileDialog::getSaveFileName(&m_frame, tr("Save As"), now, filter);
    }
    // An empty string is how both the dialog and a replaced chooser say Cancel.
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.toStdString();
}

void CFileCommands::OnFileOpen()
{
    ShowStatusMessage("Open File", true);
    QStringList files;
    if (m_openFileChooser)
        files = m_openFileChooser();
    else
        files = QFileDialog::getOpenFileNames(&m_frame, tr("Open"), QString(), tr(kOpenFilter));
    std::vector<std::string> paths;
    for (const QString& file : files)
        paths.push_back(file.toStdString());
    if (DocumentWindows())
        DocumentWindows()->OpenDocumentFiles(paths);
    UpdateRecentFileMenu();
    m_frame.Documents().UpdateDocumentCommands();
}
