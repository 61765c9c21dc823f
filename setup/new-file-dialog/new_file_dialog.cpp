/*
 * Collects the options for a new file: the mode, the frames and kinds of data to save, truncation,
 * text conversion and automatic file naming. The constructor loads the stored choices and builds
 * the controls. ChooseMode then decides what may be edited, and the Update methods enable fields
 * from m_mode, m_data and the flags that the handlers keep. accept() checks the boxes, takes their
 * values into the members, closes the dialog and writes the profile. Read the period, letter and
 * range from the members only after OK, because edits in those boxes reach them there.
 */
#include "setup/new-file-dialog/new_file_dialog.h"

#include "core/util/number_format.h"
#include "platform/settings_store.h"
#include "platform/user_interaction.h"
#include "plotting/widgets/help_topic.h"
#include "plotting/widgets/bound_boxes.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include "core/util/string_printf.h"
#include "plotting/widgets/list_box_of_check_boxes.h"

#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// The position is the mode number: it serves as the button's id and as the argument of ChooseMode.
const char* const kModeNames[5] = {"Collect New Background", "Collect Data Without Processing", "Collect Data and Process",
                                   "Process Data from File", "Chemical Setup"};
// The position is the save policy stored in m_framesToSave, so the order must match the policy
// values.
const char* const kFramesNames[4] = {"All", "Above Warning Alarm", "Above Trigger Alarm", "None"};
// The kinds numbered 1 to 4, between these two, are the ones UpdateTruncation treats as spectra.
constexpr int kInterferogram = 0;
constexpr int kResults = 5;

// Tells whether a mode can save a kind. Collecting without processing yields interferograms only,
// and processing a file offers everything but them. Chemical setup and the state before a choice
// fall to the default and offer nothing, which empties the list.
bool Offered(int mode, int kind)
{
    switch (mode) {
    case CNewFileDialog::Background:
    case CNewFileDialog::CollectOnly: return kind == kInterferogram;
    case CNewFileDialog::CollectAndProcess: return true;
    case CNewFileDialog::ProcessFile: return kind != kInterferogram;
    default: return false;
    }
}

// Two decimals go into the profile: 650.456 is stored as "650.46", and the next dialog starts from
// that.
std::string Print2f(float v)
{
    const std::string text = StringPrintf("%.2f", v);
    return text;
}

} // namespace

// Accepts hours 0 to 23 and minutes 0 to 59, with or without a leading zero: "7:05" gives 7 and 5,
// while "24:00" and "7" are refused. On failure hour and minute keep their values, because parsing
// goes into locals.
bool ParseSynchronizationTime(const std::string& text, int& hour, int& minute)
{
    if (text.find(':') == std::string::npos) return false;
    int h = -1, m = -1;
    if (std::sscanf(text.c_str(), "%d:%d", &h, &m) != 2) return false;
    if (h < 0 || h > 23 || m < 0 || m > 59) return false;
    hour = h;
    minute = m;
    return true;
}

CNewFileDialog::CNewFileDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("New File Options"));
    const time_t created = std::time(nullptr);
    const char* s = kSection;
    m_unitIndex = GetProfileInt(s, "ChangeFileNameUnits", 0);
    m_changePeriod = GetProfileInt(s, "ChangeFileNameFrequency", 0);
    m_letter = GetProfileString(s, "FileNameCustomLetter");
    m_synchronize = GetProfileInt(s, "FileChangeSynchronizationTimeSpecified", 0) != 0;
    // The current local time supplies the default for every field that is not stored.
    std::tm now {};
    localtime_r(&created, &now);
    int32_t year = GetProfileInt(s, "FileChangeSynchronizationTimeYear", now.tm_year + 1900);
    int32_t month = GetProfileInt(s, "FileChangeSynchronizationTimeMonth", now.tm_mon + 1);
    int32_t day = GetProfileInt(s, "FileChangeSynchronizationTimeDay", now.tm_mday);
    int32_t hour = GetProfileInt(s, "FileChangeSynchronizationTimeHour", now.tm_hour);
    int32_t minute = GetProfileInt(s, "FileChangeSynchronizationTimeMinute", now.tm_min);
    int32_t second = GetProfileInt(s, "FileChangeSynchronizationTimeSecond", now.tm_sec);
    ClampDateTimeFields(year, month, day, hour, minute, second);
    // Only the hour and minute come from the stored moment; the date and the seconds stay those of
    // now.
    std::tm sync = now;
    sync.tm_hour = hour;
    sync.tm_min = minute;
    // Lets mktime work out whether daylight saving time applies, since the new hour may lie on the
    // other side of a change.
    sync.tm_isdst = -1;
    m_syncTime = std::mktime(&sync);

    m_data.SetTruncate(GetProfileInt(s, "TruncateSavedData", 0) != 0);
    float start = 0, stop = 0;
    // When the stored text does not begin with a number, sscanf assigns nothing and the limit
    // stays 0.
    std::sscanf(GetProfileString(s, "TruncateStartFrequency", "0").c_str(), "%f", &start);
    std::sscanf(GetProfileString(s, "TruncateStopFrequency", "0").c_str(), "%f", &stop);
    m_data.SetTruncateRange(start, stop);
    m_convertResults = GetProfileInt(s, "ConvertResultsToDelimitedAsciiTextAtFrameRate", 0) != 0;
    const int rate = GetProfileInt(s, "ResultsConversionFrameRate", 1);
    // Values from 1 to 32766 are kept, 0 becomes 1, and negative values or those from 32767 up
    // become 32767.
    m_conversionRate = rate >= 1 && rate < 32767 ? rate : (rate == 0 ? 1 : 32767);
    for (int k = 0; k < kKindCount; ++k) {
        m_data.SetAvailable(k, false);
        // The kind's name is also its profile key, so renaming a kind loses its stored choice.
        m_data.SetSelected(k, GetProfileInt(s, m_data.GetKindName(k), 0) != 0);
    }
    // These two start selected whatever the profile says, so this must come after the loop.
    m_data.SetSelected(kInterferogram, true);
    m_data.SetSelected(kResults, true);

    // --- controls ----------------------------------------------------------------------------
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* modes = new QGroupBox(QStringLiteral("New File Option"), this);
    auto* mv = new QVBoxLayout(modes);
    auto* modeGroup = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i) {
        m_modeButtons[i] = new QRadioButton(QString::fromLatin1(kModeNames[i]), modes);
        modeGroup->addButton(m_modeButtons[i], i);
        mv->addWidget(m_modeButtons[i]);
        // clicked comes only from the user. Code that calls ChooseMode directly gets the button
        // checked by ChooseMode itself.
        connect(m_modeButtons[i], &QRadioButton::clicked, this, [this, i] { ChooseMode(i); });
    }
    top->addWidget(modes);
    auto* frames = new QGroupBox(QStringLiteral("Frames to Save"), this);
    auto* fv = new QVBoxLayout(frames);
    auto* framesGroup = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        m_framesButtons[i] = new QRadioButton(QString::fromLatin1(kFramesNames[i]), frames);
        framesGroup->addButton(m_framesButtons[i], i);
        fv->addWidget(m_framesButtons[i]);
        // No policy can be picked until ChooseMode enables the buttons that suit the mode.
        m_framesButtons[i]->setEnabled(false);
        connect(m_framesButtons[i], &QRadioButton::clicked, this, [this, i] { m_framesToSave = i; });
    }
    top->addWidget(frames);
    auto* kinds = new QGroupBox(QStringLiteral("Data to Save"), this);
    auto* kv = new QVBoxLayout(kinds);
    m_kindList = new CListBoxOfCheckBoxes(kinds);
    // The list is empty until a mode is chosen, so its width is set from a kind's name instead of
    // its contents.
    m_kindList->setMinimumWidth(m_kindList->fontMetrics().horizontalAdvance(QStringLiteral("Background Single Beam")) + 48);
    kv->addWidget(m_kindList);
    top->addWidget(kinds);
    layout->addLayout(top);

    auto* options = new QGridLayout;
    m_truncateBox = new QCheckBox(QStringLiteral("Truncate saved spectra from"), this);
    m_truncateBox->setChecked(m_data.GetTruncate());
    m_truncateStart = new QLineEdit(DoubleText(start), this);
    m_truncateStop = new QLineEdit(DoubleText(stop), this);
    // The check box sits among the labels so that UpdateTruncation enables and disables it with
    // them.
    m_truncateLabels[0] = m_truncateBox;
    m_truncateLabels[1] = new QLabel(QStringLiteral("to"), this);
    m_truncateLabels[2] = new QLabel(QStringLiteral("cm-1."), this);
    options->addWidget(m_truncateBox, 0, 0);
    options->addWidget(m_truncateStart, 0, 1);
    options->addWidget(m_truncateLabels[1], 0, 2);
    options->addWidget(m_truncateStop, 0, 3);
    options->addWidget(m_truncateLabels[2], 0, 4);
    m_convertBox = new QCheckBox(QStringLiteral("Convert results to delimited ASCII"), this);
    m_convertBox->setChecked(m_convertResults);
    m_rateBox = new QLineEdit(IntText(m_conversionRate), this);
    m_convertLabels[0] = new QLabel(QStringLiteral("text after every"), this);
    m_convertLabels[1] = new QLabel(QStringLiteral("frames"), this);
    options->addWidget(m_convertBox, 1, 0);
    options->addWidget(m_convertLabels[0], 1, 1);
    options->addWidget(m_rateBox, 1, 2);
    options->addWidget(m_convertLabels[1], 1, 3);
    layout->addLayout(options);

    m_autoNaming = new QCheckBox(QStringLiteral("Enable automatic file naming"), this);
    layout->addWidget(m_autoNaming);
    m_namingOptions = new QGroupBox(QStringLiteral("Automatic File Naming"), this);
    auto* ng = new QGridLayout(m_namingOptions);
    m_period = new QLineEdit(IntText(m_changePeriod), m_namingOptions);
    m_units = new QComboBox(m_namingOptions);
    m_units->addItems({"Frames", "Seconds", "Minutes", "Hours", "Days"});
    // A stored unit outside 0 to 4 shows as no choice, and accept() then asks for one if automatic
    // naming is on.
    m_units->setCurrentIndex(m_unitIndex >= 0 && m_unitIndex <= 4 ? m_unitIndex : -1);
    m_letterBox = new QLineEdit(QString::fromStdString(m_letter), m_namingOptions);
    m_letterBox->setMaxLength(1);
    m_syncBox = new QCheckBox(QStringLiteral("Synchronize file name changes to"), m_namingOptions);
    m_syncBox->setChecked(m_synchronize);
    char text[16];
    std::tm local {};
    // Shows the local time of day. "%H:%M" gives five characters, such as "07:05", which is also
    // the length limit of the box.
    localtime_r(&m_syncTime, &local);
    std::strftime(text, sizeof text, "%H:%M", &local);
    m_syncText = new QLineEdit(QString::fromStdString(text), m_namingOptions);
    m_syncText->setMaxLength(5);
    ng->addWidget(new QLabel(QStringLiteral("Change file names every"), m_namingOptions), 0, 0);
    ng->addWidget(m_period, 0, 1);
    ng->addWidget(m_units, 0, 2);
    ng->addWidget(new QLabel(QStringLiteral("Custom letter:"), m_namingOptions), 1, 0);
    ng->addWidget(m_letterBox, 1, 1);
    ng->addWidget(m_syncBox, 2, 0);
    ng->addWidget(m_syncText, 2, 1);
    layout->addWidget(m_namingOptions);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelpTopic(this, kHelpTopic); });

    // The row number is not the kind number: when processing a file the interferogram is left out,
    // so row 0 holds kind 1. The kind is therefore read from the item's user data.
    connect(m_kindList, &CListBoxOfCheckBoxes::CheckToggled, this, [this](int row) {
        if (QListWidgetItem* item = m_kindList->item(row)) {
            m_data.SetSelected(item->data(Qt::UserRole).toInt(), m_kindList->GetCheck(row) != 0);
            UpdateTruncation();
            UpdateConversion();
        }
    });
    connect(m_truncateBox, &QCheckBox::clicked, this, [this](bool on) { m_data.SetTruncate(on); UpdateTruncation(); });
    connect(m_convertBox, &QCheckBox::clicked, this, [this](bool on) { m_convertResults = on; UpdateConversion(); });
    // setChecked does not emit clicked, so SetAutomaticNaming can set the box without coming back
    // through this handler.
    connect(m_autoNaming, &QCheckBox::clicked, this, [this](bool on) { SetAutomaticNaming(on, true); });
    connect(m_units, &QComboBox::currentIndexChanged, this, [this] { UpdateSynchronization(); });
    connect(m_syncBox, &QCheckBox::clicked, this, [this](bool on) { m_synchronize = on; UpdateSynchronization(); });

    // These calls touch nearly all the controls above, so they must stay at the end of the
    // constructor.
    SetAutomaticNaming(false, false);
    RefillKinds();
    UpdateSynchronization();
}

// on is whether names are generated, and enabled is whether the user may change that. Modes
// without automatic naming pass false for both, which also hides the options.
void CNewFileDialog::SetAutomaticNaming(bool on, bool enabled)
{
    m_automaticNaming = on;
    m_autoNaming->setChecked(on);
    m_autoNaming->setEnabled(enabled);
    m_namingOptions->setVisible(on);
    // Fits the window to its contents again after the options group appears or disappears.
    adjustSize();
    UpdateSynchronization();
}

void CNewFileDialog::ChooseMode(int mode)
{
    // A number outside the five modes is ignored and the current choice stays.
    if (mode < 0 || mode > 4) return;
    m_mode = mode;
    m_modeButtons[mode]->setChecked(true);
    m_modeName = kModeNames[mode];
    // Sets the member as well as the button, because setChecked does not trigger the clicked
    // handler that normally stores the policy.
    auto check = [this](int policy) {
        m_framesToSave = policy;
        m_framesButtons[policy]->setChecked(true);
    };
    switch (mode) {
    case Background:
    case CollectOnly:
        m_framesButtons[All]->setEnabled(true);
        m_framesButtons[None]->setEnabled(true);
        for (int p : {AboveWarning, AboveTrigger}) {
            m_framesButtons[p]->setChecked(false);
            m_framesButtons[p]->setEnabled(false);
        }
        // Only All and None are possible here. An earlier None is kept, while either alarm policy,
        // or no policy at all, becomes All.
        check(m_framesToSave == None ? None : All);
        // Background collection turns automatic naming off and locks it. For plain collection the
        // box is only unlocked, and its current state stays.
        if (mode == Background)
            SetAutomaticNaming(false, false);
        else
            m_autoNaming->setEnabled(true);
        break;
    case CollectAndProcess:
    case ProcessFile:
        for (QRadioButton* b : m_framesButtons) b->setEnabled(true);
        // A policy chosen in an earlier mode carries over. After chemical setup, which leaves
        // none, All is taken.
        check(m_framesToSave == NotApplicable ? All : m_framesToSave);
        if (mode == ProcessFile)
            SetAutomaticNaming(false, false);
        else
            m_autoNaming->setEnabled(true);
        break;
    case ChemicalSetup:
        for (QRadioButton* b : m_framesButtons) {
            b->setAutoExclusive(false);
            b->setChecked(false);
            b->setAutoExclusive(true);
            b->setEnabled(false);
        }
        m_framesToSave = NotApplicable;
        SetAutomaticNaming(false, false);
        break;
    }
    // Runs last, because the rows depend on the m_mode set above.
    RefillKinds();
}

void CNewFileDialog::RefillKinds()
{
    // Keeps the list's signals from reaching the CheckToggled handler while the rows are being
    // rebuilt.
    const QSignalBlocker block(m_kindList);
    m_kindList->clear();
    for (int k = 0; k < kKindCount; ++k) {
        // Only the availability changes. The selection of a hidden kind stays in m_data and
        // returns with a mode that offers it.
        m_data.SetAvailable(k, Offered(m_mode, k));
        if (!m_data.IsAvailable(k)) continue;
        // Constructing the item with the list as parent appends it, so its row is count() - 1
        // below.
        auto* item = new QListWidgetItem(QString::fromStdString(m_data.GetKindName(k)), m_kindList);
        item->setData(Qt::UserRole, k);
        m_kindList->SetCheck(m_kindList->count() - 1, m_data.IsSelected(k) ? 1 : 0);
    }
    m_kindList->setEnabled(m_kindList->count() > 0);
    UpdateTruncation();
    UpdateConversion();
}

// Finds the row by the kind stored in each item. Returns -1 when the current mode does not offer
// the kind.
int CNewFileDialog::RowOfKind(int kind) const
{
    for (int r = 0; r < m_kindList->count(); ++r)
        if (m_kindList->item(r)->data(Qt::UserRole).toInt() == kind) return r;
    return -1;
}

void CNewFileDialog::SetKindChecked(int kind, bool checked)
{
    const int row = RowOfKind(kind);
    // A kind that is not in the list is left unchanged, in m_data too.
    if (row < 0) return;
    m_kindList->SetCheck(row, checked ? 1 : 0);
    m_data.SetSelected(kind, checked);
    m_kindList->viewport()->update();
    UpdateTruncation();
    UpdateConversion();
}

void CNewFileDialog::UpdateTruncation()
{
    bool spectrum = false;
    // A selected kind counts only if the mode also offers it, so a choice kept from another mode
    // does not enable truncation.
    for (int k = 1; k <= 4; ++k) spectrum = spectrum || (m_data.IsAvailable(k) && m_data.IsSelected(k));
    const bool enabled = m_mode != NoMode && spectrum;
    for (QWidget* w : m_truncateLabels) w->setEnabled(enabled);
    // The two limits also need the check box on, whereas the box and labels need only a selected
    // spectrum.
    m_truncateStart->setEnabled(enabled && m_data.GetTruncate());
    m_truncateStop->setEnabled(enabled && m_data.GetTruncate());
}

void CNewFileDialog::UpdateConversion()
{
    // Conversion works on the results, so it can be chosen only when they are offered and
    // selected.
    const bool enabled = m_mode != NoMode && m_data.IsAvailable(kResults) && m_data.IsSelected(kResults);
    m_convertBox->setEnabled(enabled);
    for (QWidget* w : m_convertLabels) w->setEnabled(enabled);
    m_rateBox->setEnabled(enabled && m_convertResults);
}

void CNewFileDialog::UpdateSynchronization()
{
    const int unit = m_units->currentIndex();
    // With no unit chosen, both controls keep their present state.
    if (unit < 0) return;
    // Unit 0 is frames, which have no time of day to synchronize to.
    m_syncBox->setEnabled(unit != 0);
    m_syncText->setEnabled(unit != 0 && m_synchronize);
}

int64_t CNewFileDialog::GetFileNameChangePeriod() const
{
    // Seconds per unit, in the order of the units box; for frames the factor is 1 and the result
    // is a frame count. A period of 2 with unit 3, hours, gives 2 * 3600 = 7200. The 64-bit
    // product holds even 32767 days.
    static const int64_t kFactors[5] = {1, 1, 60, 3600, 86400};
    if (m_unitIndex < 0 || m_unitIndex > 4) {
        ShowMessage("Unrecognized change frequency units value: " + std::to_string(m_unitIndex));
        return m_changePeriod;
    }
    return static_cast<int64_t>(m_changePeriod) * kFactors[m_unitIndex];
}

bool CNewFileDialog::IsFileNameChangeTimed() const
{
    if (m_unitIndex < 0 || m_unitIndex > 4) {
        ShowMessage("Unrecognized change frequency units value: " + std::to_string(m_unitIndex));
        return false;
    }
    // True for every unit but frames. Callers need this to tell whether GetFileNameChangePeriod
    // returned seconds or frames.
    return m_unitIndex != 0;
}

bool CNewFileDialog::Refuse(const std::string& text, QWidget* focus)
{
    ShowMessage(text);
    focus->setFocus();
    // Selecting the text lets the user type straight over the refused entry.
    if (auto* edit = qobject_cast<QLineEdit*>(focus)) edit->selectAll();
    return false;
}

void CNewFileDialog::accept()
{
    if (m_mode == NoMode) {
        Refuse("A new file option must be entered.", m_modeButtons[0]);
        return;
    }
    int period = 0, rate = 1;
    double start = 0, stop = 0;
    // Reading stops at the first box that fails, and the dialog stays open. The values go into
    // locals, so the stored period, rate and range do not change yet. The boxes are read in every
    // mode, including those whose fields are disabled.
    if (!ReadIntBox(m_period, 0, 32767, period) || !ReadDoubleBox(m_truncateStart, 0, 10000, start)
        || !ReadDoubleBox(m_truncateStop, 0, 10000, stop) || !ReadIntBox(m_rateBox, 1, 32767, rate))
        return;
    const std::string letter = m_letterBox->text().toStdString();
    // The unit, period, letter and time matter only for automatic naming, so a bad value in the
    // hidden options does not block OK otherwise.
    if (m_automaticNaming) {
        if (m_units->currentIndex() < 0) {
            Refuse("The units for the frequency of changing file names must be specified.", m_units);
            return;
        }
        // The scheduler divides by the period: a period of 0 would never change names.
        if (period == 0) {
            Refuse("The period for changing file names must be at least 1.", m_period);
            return;
        }
        // Exactly one ASCII letter passes, in either case; an empty box, a digit or an accented
        // letter is refused.
        const bool isLetter = letter.size() == 1 && ((letter[0] >= 'A' && letter[0] <= 'Z') || (letter[0] >= 'a' && letter[0] <= 'z'));
        if (!isLetter) {
            Refuse("The custom letter must be one letter from A to Z.", m_letterBox);
            return;
        }
        if (m_synchronize) {
            int hour = 0, minute = 0;
            if (!ParseSynchronizationTime(m_syncText->text().toStdString(), hour, minute)) {
                Refuse("Enter a file change synchronization time in the form HH:MM from 0:00 to 23:59.", m_syncText);
                return;
            }
            std::tm local {};
            // Keeps the date of the present moment and replaces only the time of day, with the
            // seconds set to zero.
            localtime_r(&m_syncTime, &local);
            local.tm_hour = hour;
            local.tm_min = minute;
            local.tm_sec = 0;
            local.tm_isdst = -1;
            m_syncTime = std::mktime(&local);
        }
    }
    // Equal limits are refused too: 700 to 700 would leave no range. With truncation off the
    // limits are not compared.
    if (m_data.GetTruncate() && !(stop > start)) {
        Refuse("The truncate stop frequency must be larger than the truncate start frequency.", m_truncateStop);
        return;
    }
    // The checks are over, so the values can move from the boxes into the members that
    // WriteProfile reads.
    m_changePeriod = period;
    m_letter = letter;
    m_conversionRate = rate;
    m_data.SetSavePolicy(m_framesToSave);
    m_data.SetTruncateRange(static_cast<float>(start), static_cast<float>(stop));
    m_unitIndex = m_units->currentIndex();
    QDialog::accept();
    WriteProfile();
}

void CNewFileDialog::WriteProfile()
{
    const char* s = kSection;
    // With automatic naming off, the naming settings stored earlier stay as they are for the next
    // time it is used.
    if (m_automaticNaming) {
        WriteProfileInt(s, "ChangeFileNameUnits", m_unitIndex);
        WriteProfileInt(s, "ChangeFileNameFrequency", m_changePeriod);
        WriteProfileString(s, "FileNameCustomLetter", m_letter);
        WriteProfileInt(s, "FileChangeSynchronizationTimeSpecified", m_synchronize ? 1 : 0);
        // The stored moment is replaced only when synchronization is on; otherwise the previous
        // one remains in the profile.
        if (m_synchronize) {
            std::tm t {};
            localtime_r(&m_syncTime, &t);
            WriteProfileInt(s, "FileChangeSynchronizationTimeYear", t.tm_year + 1900);
            WriteProfileInt(s, "FileChangeSynchronizationTimeMonth", t.tm_mon + 1);
            WriteProfileInt(s, "FileChangeSynchronizationTimeDay", t.tm_mday);
            WriteProfileInt(s, "FileChangeSynchronizationTimeHour", t.tm_hour);
            WriteProfileInt(s, "FileChangeSynchronizationTimeMinute", t.tm_min);
            WriteProfileInt(s, "FileChangeSynchronizationTimeSecond", t.tm_sec);
        }
    }
    // With "None", and for kinds this mode does not offer, the stored choices stay.
    if (m_framesToSave != None)
        for (int k = 0; k < kKindCount; ++k)
            if (m_data.IsAvailable(k)) WriteProfileInt(s, m_data.GetKindName(k), m_data.IsSelected(k) ? 1 : 0);
    // From here on the settings are written on every OK, whatever the mode.
    WriteProfileInt(s, "TruncateSavedData", m_data.GetTruncate() ? 1 : 0);
    WriteProfileString(s, "TruncateStartFrequency", Print2f(m_data.GetTruncateStart()));
    WriteProfileString(s, "TruncateStopFrequency", Print2f(m_data.GetTruncateEnd()));
    WriteProfileInt(s, "ConvertResultsToDelimitedAsciiTextAtFrameRate", m_convertResults ? 1 : 0);
    WriteProfileInt(s, "ResultsConversionFrameRate", m_conversionRate);
}
