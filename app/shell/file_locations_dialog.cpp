/*
 * Shows one line per configurable folder and changes the caller's entries as the buttons are
 * pressed. Line i of the list stands for entry i, and both buttons use that match to find the
 * entry, change it and rebuild its line. The changes go straight into the caller's vector, before
 * OK is pressed, so Cancel undoes nothing here and the caller must drop its working copy when the
 * dialog returns false.
 */
#include "app/shell/file_locations_dialog.h"

#include "app/shell/browse_for_folder_dialog.h"
#include "plotting/widgets/help_topic.h"
#include "platform/user_interaction.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QHeaderView>
#include <QTreeWidget>
#include <QPushButton>
#include <QVBoxLayout>

// The entries are held by reference: the vector must outlive the dialog and keep its size and
// order while the dialog is open.
CFileLocationsDialog::CFileLocationsDialog(std::vector<CFileLocationEntry>& entries, QWidget* parent)
    : QDialog(parent), m_entries(entries)
{
    setWindowTitle(tr("File Locations"));
    m_list = new QTreeWidget(this);
    m_list->setObjectName("Locations");
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({tr("File type:"), tr("Location:")});
    m_list->setRootIsDecorated(false);
    m_list->setMinimumWidth(560);
    m_list->setTextElideMode(Qt::ElideMiddle);
    auto* modify = new QPushButton(tr("Modify..."), this);
    modify->setObjectName("Modify");
    auto* useDefault = new QPushButton(tr("Use Default"), this);
    useDefault->setObjectName("UseDefault");
    auto* note = new QLabel(tr("Changes to the ReferenceLibraryRoot take effect the next time a SPI file is read "
                               "or written. Other changes take effect when the associated file is created."),
                            this);
    note->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelpTopic(this, 199); });
    connect(modify, &QPushButton::clicked, this, &CFileLocationsDialog::OnModify);
    connect(useDefault, &QPushButton::clicked, this, &CFileLocationsDialog::OnUseDefault);

    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(modify);
    row->addWidget(useDefault);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(row);
    layout->addWidget(note);
    layout->addWidget(buttons);

    // The label column is as wide as the widest label.
    int labelWidth = 0;
    for (const auto& entry : m_entries)
        labelWidth = std::max(labelWidth, fontMetrics().horizontalAdvance(QString::fromStdString(entry.label)) + 5);
    // A widest label of 100 pixels gives 105 above and a column of 117 here; with no entries the
    // column is 12.
    m_list->header()->resizeSection(0, labelWidth + 12);
    // Splitting at the tab fills the two columns, so a label must not contain a tab itself. The
    // list must stay unsorted, or line numbers no longer match the entries.
    for (int i = 0; i < static_cast<int>(m_entries.size()); ++i)
        m_list->addTopLevelItem(new QTreeWidgetItem(LineText(i).split('\t')));
    m_list->setFocus();
    // Selecting the first line lets the buttons work at once.
    if (m_list->topLevelItemCount() > 0) m_list->setCurrentItem(m_list->topLevelItem(0));
}

QString CFileLocationsDialog::LineText(int index) const
{
    const CFileLocationEntry& entry = m_entries[static_cast<size_t>(index)];
    const std::string& shown = entry.usesDefault ? entry.placeholder : entry.currentFolder;
    return QString::fromStdString(entry.label) + "\t" + QString::fromStdString(shown);
}

void CFileLocationsDialog::RebuildLine(int index)
{
    m_list->setUpdatesEnabled(false);
    // takeTopLevelItem hands the item over to the caller, so it has to be deleted here.
    delete m_list->takeTopLevelItem(index);
    auto* item = new QTreeWidgetItem(LineText(index).split('\t'));
    m_list->insertTopLevelItem(index, item);
    // Removing the old item lost its selection; selecting the new one lets the next button press
    // act on the same line.
    m_list->setCurrentItem(item);
    m_list->setUpdatesEnabled(true);
}

bool CFileLocationsDialog::HasSelection()
{
    // Qt can keep a current item that is not selected, so both are tested.
    if (m_list->currentItem() && m_list->currentItem()->isSelected()) return true;
    ShowMessage("No file type is selected.");
    m_list->setFocus();
    return false;
}

void CFileLocationsDialog::OnModify()
{
    if (!HasSelection()) return;
    const int index = m_list->indexOfTopLevelItem(m_list->currentItem());
    CFileLocationEntry& entry = m_entries[static_cast<size_t>(index)];
    CBrowseForFolderDialog browser("File Location", entry.currentFolder, m_folderChooser);
    if (browser.DoModal(this) != CBrowseForFolderDialog::kChosen) return;
    // Any chosen folder counts as the user's own, even one equal to the default, so the line shows
    // the path and not the placeholder.
    entry.usesDefault = false;
    entry.currentFolder = browser.GetFolder();
    RebuildLine(index);
}

void CFileLocationsDialog::OnUseDefault()
{
    if (!HasSelection()) return;
    const int index = m_list->indexOfTopLevelItem(m_list->currentItem());
    CFileLocationEntry& entry = m_entries[static_cast<size_t>(index)];
    entry.usesDefault = true;
    // The line now shows the placeholder, but the folder is set too, so the next Modify starts
    // browsing from the default.
    entry.currentFolder = entry.defaultFolder;
    RebuildLine(index);
}

bool RunFileLocationsDialog(std::vector<CFileLocationEntry>& entries, QWidget* parent)
{
    CFileLocationsDialog dialog(entries, parent);
    return dialog.exec() == QDialog::Accepted;
}
