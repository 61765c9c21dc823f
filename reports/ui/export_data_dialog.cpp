/*
 * Builds the export dialog from two button tables and keeps the current choice as a kind id, a
 * format id and a path. The constructor creates the controls, restores the remembered choice and
 * runs it through the same handlers that answer clicks. Choosing a kind decides which formats are
 * enabled, so a kind must be applied before a format. The path comes from typing or from the file
 * chooser, and accept checks all three together before it stores them and closes the dialog.
 */
#include "reports/ui/export_data_dialog.h"

#include "core/util/path_utils.h"
#include "platform/settings_store.h"
#include "platform/string_table.h"
#include "platform/user_interaction.h"
#include "plotting/widgets/dialog_ids.h"
#include "plotting/widgets/help_topic.h"
#include "reports/statistics/summary_selection.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <fstream>

namespace {
// Text 2039 must keep its "%1": accept puts the path at the position found for it, and
// std::string::replace throws when there is none.
const CStringTableRegistration kExportTexts{
    {2075, "An export file path must be specified."},
    {2076, "An export file format must be selected."},
    {2039, "%1\nThis file already exists.\n\nReplace existing file?"},
};

// The id serves as control id, as the value of m_kind or m_format, and as the number stored in the
// profile, so changing one loses remembered choices.
struct Button {
    int id;
    const char* text;
};
// The order is the order on screen. An id added here also needs a case in IsKindAvailable, or its
// button stays disabled. The texts are handed to the export command through DataKindText, so they
// are more than labels.
const Button kKinds[] = {{CExportData::IDC_SIGNAL_INTERFEROGRAM, "Signal Interferogram"},
                         {CExportData::IDC_BACKGROUND_INTERFEROGRAM, "Background Interferogram"},
                         {CExportData::IDC_ABSORBANCE, "Absorbance"},
                         {CExportData::IDC_TRANSMITTANCE, "Transmittance"},
                         {CExportData::IDC_SIGNAL_SINGLE_BEAM, "Signal Single Beam"},
                         {CExportData::IDC_BACKGROUND_SINGLE_BEAM, "Background Single Beam"},
                         {CExportData::IDC_NEA_NOISE, "NEA Noise results"}};
// OnDataKind treats each entry other than IDC_DELIMITED_TEXT as an SPC format, and so does accept
// when it compares the format with the extension.
const Button kFormats[] = {{CExportData::IDC_GRAMS, "Grams"},
                           {CExportData::IDC_GRAMS_MACINTOSH, "Grams for Macintosh"},
                           {CExportData::IDC_LABCALC, "LabCalc"},
                           {CExportData::IDC_DELIMITED_TEXT, "Delimited ASCII text"}};
// GetSelectFileStart refers to these filters by position, counted from 1: 1 is "*.spc" and 2 is
// "*.txt". Reordering them means changing that method too.
const char* const kFilter = "Spectrum (*.spc)|*.spc|Text (*.txt)|*.txt|All Files (*.*)|*.*||";

} // namespace

// The controls must all exist before the remembered choice is applied at the end, because the
// handlers look up every button of both tables.
CExportData::CExportData(const CExportDataAvailability& availability, QWidget* parent)
    : QDialog(parent), m_availability(availability)
{
    setWindowTitle(QStringLiteral("Export Data To File"));
    auto* kindBox = new QGroupBox("Data To Export", this);
    auto* kindLayout = new QVBoxLayout(kindBox);
    for (const Button& kind : kKinds) {
        auto* button = m_controls.Add(kind.id, new QRadioButton(kind.text, kindBox));
        // With auto-exclusion off, a click on the checked button unchecks it; OnDataKind then
        // checks it again, so one kind stays chosen.
        button->setAutoExclusive(false);
        kindLayout->addWidget(button);
        const int id = kind.id;
        // clicked is emitted for the user's clicks but not for setChecked, so the handler can set
        // the buttons without calling itself again.
        connect(button, &QRadioButton::clicked, this, [this, id] { OnDataKind(id); });
    }
    auto* formatBox = new QGroupBox("Format", this);
    auto* formatLayout = new QVBoxLayout(formatBox);
    for (const Button& format : kFormats) {
        auto* button = m_controls.Add(format.id, new QRadioButton(format.text, formatBox));
        // Qt does not let setChecked(false) clear the checked button of an auto-exclusive group,
        // and OnDataKind has to clear a format that the new kind does not allow.
        button->setAutoExclusive(false);
        formatLayout->addWidget(button);
        const int id = format.id;
        connect(button, &QRadioButton::clicked, this, [this, id] { OnFormat(id); });
    }
    formatLayout->addStretch();
    auto* fileBox = new QGroupBox("Export File", this);
    auto* fileLayout = new QHBoxLayout(fileBox);
    auto* path = m_controls.Add(IDC_PATH, new QLineEdit(fileBox));
    path->setMinimumWidth(320);
    // A typed path is the path, as one chosen with "Select File..." is.
    connect(path, &QLineEdit::textEdited, this, [this](const QString& text) { m_path = text.trimmed().toStdString(); });
    auto* select = m_controls.Add(IDC_SELECT_FILE, new QPushButton("Select File...", fileBox));
    fileLayout->addWidget(path, 1);
    fileLayout->addWidget(select);
    auto* ok = m_controls.Add(IDC_OK, new QPushButton("OK", this));
    auto* cancel = new QPushButton("Cancel", this);
    auto* help = m_controls.Add(IDC_HELP, new QPushButton("Help", this));
    ok->setDefault(true);
    connect(select, &QPushButton::clicked, this, [this] { OnSelectFile(); });
    connect(ok, &QPushButton::clicked, this, &CExportData::accept);
    connect(cancel, &QPushButton::clicked, this, &CExportData::reject);
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, kHelpTopic); });

    auto* groups = new QHBoxLayout;
    groups->addWidget(kindBox);
    groups->addWidget(formatBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(fileBox);
    layout->addLayout(buttons);

    // Opening: the remembered choice, each kind enabled only when the document holds its data.
    const int kind = GetProfileInt(kSection, "ExportDataKind", IDC_SIGNAL_INTERFEROGRAM);
    const int format = GetProfileInt(kSection, "ExportFileFormat", IDC_GRAMS);
    m_path = GetProfileString(kSection, "ExportFilePath", "");
    // Kept even when the document lacks this kind; no button is then checked, and accept refuses
    // until the user picks an available one.
    m_kind = kind;
    // Comes before the remembered kind is looked at, since the next test relies on the enabled
    // state set here.
    for (const Button& k : kKinds) Control<QRadioButton>(k.id)->setEnabled(IsKindAvailable(k.id));
    // The null test covers a stored number that belongs to no button. OnDataKind must run before
    // the format is restored: with NEA noise and Grams remembered, it disables Grams, the format
    // test below fails, m_format stays 0 and the user has to choose again.
    if (auto* button = Control<QRadioButton>(kind); button && button->isEnabled()) {
        button->setChecked(true);
        OnDataKind(kind);
    }
    // A remembered format the kind does not allow stays unchecked (checking it even for a disabled
    // button would let OK pair NEA results with an SPC format).
    if (auto* button = Control<QRadioButton>(format); button && button->isEnabled()) {
        button->setChecked(true);
        OnFormat(format);
    }
    if (!m_path.empty()) path->setText(QString::fromStdString(m_path));
}

// Used both to enable the buttons and as the last word in accept, so the two cannot disagree.
bool CExportData::IsKindAvailable(int id) const
{
    const CExportDataAvailability& a = m_availability;
    switch (id) {
    case IDC_SIGNAL_INTERFEROGRAM: return a.signalInterferogram;
    case IDC_BACKGROUND_INTERFEROGRAM: return a.backgroundInterferogram;
    case IDC_ABSORBANCE: return a.absorbance;
    case IDC_TRANSMITTANCE: return a.transmittance;
    case IDC_SIGNAL_SINGLE_BEAM: return a.signalSingleBeam;
    case IDC_BACKGROUND_SINGLE_BEAM: return a.backgroundSingleBeam;
    case IDC_NEA_NOISE: return a.neaResults > 0;
    // A remembered number that is no kind id ends here and is refused like a kind without data.
    default: return false;
    }
}

void CExportData::OnDataKind(int id)
{
    auto* button = Control<QRadioButton>(id);
    // Leaves the previous kind and formats as they were for an unknown id or a disabled button.
    if (!button || !button->isEnabled()) return;
    m_kind = id;
    for (const Button& k : kKinds) Control<QRadioButton>(k.id)->setChecked(k.id == id);
    // The signal interferogram allows all four formats, the NEA noise results only text, and the
    // other five kinds only the three SPC formats.
    const bool text = id == IDC_SIGNAL_INTERFEROGRAM || id == IDC_NEA_NOISE;
    const bool spc = id != IDC_NEA_NOISE;
    for (const Button& f : kFormats) {
        const bool enabled = f.id == IDC_DELIMITED_TEXT ? text : spc;
        auto* format = Control<QRadioButton>(f.id);
        format->setEnabled(enabled);
        // m_format keeps the old id here, which is why accept asks the buttons, not m_format,
        // whether a format is chosen.
        if (!enabled) format->setChecked(false);
        // A grey format says why when the mouse rests on it.
        format->setToolTip(enabled ? QString()
                           : f.id == IDC_DELIMITED_TEXT
                               ? QStringLiteral("Delimited ASCII text is written for the signal interferogram and the "
                                                "NEA noise results only.")
                               : QStringLiteral("NEA noise results are written as Delimited ASCII text only."));
    }
}

void CExportData::OnFormat(int id)
{
    m_format = id;
    for (const Button& f : kFormats) Control<QRadioButton>(f.id)->setChecked(f.id == id);
}

// For "/data/run.txt" the default extension is "txt" and the filter index 2; a name without the
// txt extension gets index 1.
CFileDialogStart CExportData::GetSelectFileStart(const std::string& path)
{
    CFileDialogStart start;
    if (path.empty()) {
        start.defaultExtension = "spc";
        start.filterIndex = 1;
        return start;
    }
    // The length test is needed because size() is unsigned: for a path of two characters, size() -
    // 3 would wrap round and substr would throw.
    start.defaultExtension = path.size() >= 3 ? path.substr(path.size() - 3) : path;
    start.folder = GetPathDirectory(path);
    start.fileName = GetPathFileName(path);
    start.filterIndex = HasExtensionIgnoringCase(path, "txt") ? 2 : 1;
    return start;
}

bool CExportData::ChooseExportFile(const CFileDialogStart& start, std::string& path)
{
    // The persistent dialog opens where its profile says: at this path, with this filter.
    const std::string section = CPersistentFileDialog::GetProfileSection("Export File");
    // Without a file name nothing is written, so the chooser falls back on what its own profile
    // section already holds.
    if (!start.fileName.empty()) {
        WriteProfileString(section, "LastSelectedFile",
                           start.folder.empty() ? start.fileName : start.folder + "/" + start.fileName);
        WriteProfileInt(section, "LastFilterIndex", start.filterIndex);
    }
    CPersistentFileDialog dialog("Export File", false, false, start.defaultExtension.c_str(), start.fileName.c_str(),
                                 OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, kFilter, this);
    // On Cancel the path argument is left untouched.
    if (dialog.DoModal() != IDOK) return false;
    path = dialog.GetPathName();
    return true;
}

void CExportData::OnSelectFile()
{
    std::string chosen;
    if (!ChooseExportFile(GetSelectFileStart(m_path), chosen)) return;
    m_path = chosen;
    // setText does not emit textEdited, so the field does not feed m_path here; that is why m_path
    // is assigned separately.
    Control<QLineEdit>(IDC_PATH)->setText(QString::fromStdString(m_path));
}

// Each refusal returns without calling QDialog::accept, so the dialog stays open with the choice
// intact. The question about replacing a file comes last, when nothing else can refuse.
void CExportData::accept()
{
    if (m_path.empty()) {
        ShowMessage(LoadStringResource(2075));
        return;
    }
    bool formatChecked = false;
    for (const Button& f : kFormats) formatChecked = formatChecked || Control<QRadioButton>(f.id)->isChecked();
    if (!formatChecked) {
        ShowMessage(LoadStringResource(2076));
        return;
    }
    // The Part let OK pass with a kind whose data the document does not hold.
    if (!IsKindAvailable(m_kind)) {
        ShowMessage("The document holds no data of the kind to export. Select data to export.");
        return;
    }
    // The file's name and the format must agree: a ".txt" name must not receive a binary SPC
    // file, nor a ".spc" name text.
    const bool textFormat = Control<QRadioButton>(IDC_DELIMITED_TEXT)->isChecked();
    // Only the two contradicting extensions are refused: "run.txt" with Grams stops here, while
    // "run.dat" passes with either sort of format.
    if (!textFormat && HasExtensionIgnoringCase(m_path, "txt")) {
        ShowMessage(m_path + " is a text file name, but " + FileFormatText(m_format) +
                    " writes a binary SPC file.\n\nGive the file the extension .spc, or choose Delimited ASCII "
                    "text (available for the signal interferogram and NEA noise results).");
        return;
    }
    if (textFormat && HasExtensionIgnoringCase(m_path, "spc")) {
        ShowMessage(m_path + " is an SPC file name, but Delimited ASCII text writes text.\n\nGive the file the "
                            "extension .txt, or choose an SPC format.");
        return;
    }
    if (std::ifstream(m_path, std::ios::binary).is_open()) {
        std::string question = LoadStringResource(2039);
        // Only the first "%1" is replaced, so a path that itself contains "%1" is shown as it is.
        question.replace(question.find("%1"), 2, m_path);
        if (ShowMessage(question, MessageIcon::Question, MessageButtons::YesNo) != MessageAnswer::Yes) return;
    }
    // The choice is stored only after every check has passed; Cancel or a refusal leaves the
    // remembered one alone.
    WriteProfileInt(kSection, "ExportDataKind", m_kind);
    WriteProfileInt(kSection, "ExportFileFormat", m_format);
    WriteProfileString(kSection, "ExportFilePath", m_path);
    QDialog::accept();
}

// An id outside the table gives an empty string.
std::string CExportData::DataKindText(int id)
{
    for (const Button& k : kKinds)
        if (k.id == id) return k.text;
    return {};
}

std::string CExportData::FileFormatText(int id)
{
    for (const Button& f : kFormats)
        if (f.id == id) return f.text;
    return {};
}
