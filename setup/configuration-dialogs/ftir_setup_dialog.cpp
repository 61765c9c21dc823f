/*
 * Dialog for the collection settings of an FTIR. The constructor loads them from the profile into
 * members and widgets, the click handlers keep the stop condition and alignment mode current, and
 * accept reads the fields back before it writes the profile. FillSetup and GetExactResolution work
 * from the members, not the widgets, so typed values reach them only after ReadBack has accepted
 * them. Switching the alignment mode writes the settings of the mode being left to the profile at
 * once, so these stay there even after Cancel.
 */
#include "setup/configuration-dialogs/ftir_setup_dialog.h"

#include "core/interferogram/ftir_resolution.h"
#include "core/util/string_printf.h"
#include "platform/settings_store.h"
#include "platform/user_interaction.h"
#include "plotting/widgets/bound_boxes.h"
#include "plotting/widgets/help_topic.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {
// The position is the resolution selection itself: it is the index of the radio button, the number
// kept in the profile and the class given to the setup. Changing the order would change the
// meaning of stored settings.
const char* const kResolutionTexts[7] = {"0.5", "1.0", "2.0", "4.0", "8.0", "16.0", "32.0"};
} // namespace

int JoinHalves(int high, int low)
{
    // The low half may arrive negative, so it is cut to 16 unsigned bits first; otherwise its sign
    // bits would overwrite the high half. High 0 and low -25536 give 40000.
    return static_cast<int>(static_cast<uint32_t>(high) << 16 | static_cast<uint16_t>(low));
}

void SplitHalves(int value, int& high, int& low)
{
    // Each half becomes a signed 16-bit number. 86400 gives high 1 and low 20864; 40000 gives high
    // 0 and low -25536, which JoinHalves turns back into 40000.
    high = static_cast<int16_t>(static_cast<uint32_t>(value) >> 16);
    low = static_cast<int16_t>(static_cast<uint32_t>(value) & 0xFFFF);
}

// The laser wavenumber shown comes from the caller and is not read from the profile, although
// WriteProfile stores it there. The server function may be empty.
CSetUpDlg::CSetUpDlg(double laserWaveNumber, ServerLaserWaveNumber server, QWidget* parent)
    : QDialog(parent), m_laserWaveNumber(laserWaveNumber)
{
    setWindowTitle(QStringLiteral("FTIR Setup"));
    // Counts and times are shown as the profile holds them. Their ranges are tested only in
    // ReadBack, so a stored count of 0 appears in the field and is refused on OK.
    m_coAddCount = GetProfileInt(kSection, "CoAddCount", 64);
    m_pathLength = GetProfileInt(kSection, "PathLength", 10);
    m_intervalSeconds = JoinHalves(GetProfileInt(kSection, "DataIntervalSecMSW", 0), GetProfileInt(kSection, "DataIntervalSecLSW", 0));
    m_intervalMinutes = GetProfileInt(kSection, "DataIntervalMin", 1);
    // Clamped here because it indexes the seven radio buttons below.
    m_resolutionSelection = std::clamp(GetProfileInt(kSection, "ResolutionSelection", 0), 0, 6);
    m_ftirMode = GetProfileInt(kSection, "FTIR_Mode", 0);
    m_gainSelection = GetProfileInt(kSection, "GainSelection", 0);
    m_automaticStop = GetProfileInt(kSection, "AutomaticStop", 0) != 0;
    m_stopCount = JoinHalves(GetProfileInt(kSection, "StopAfterCountMSW", 0), GetProfileInt(kSection, "StopAfterCountLSW", 0));
    m_memo = GetProfileString(kSection, "Memo");
    m_alignmentMode = GetProfileInt(kSection, "AlignmentModeEnabled", 0) != 0;

    auto* grid = new QGridLayout(this);
    auto* collection = new QLabel(QStringLiteral("Data Collection"), this);
    auto* coAddNote = new QLabel(QStringLiteral("(No. of Co-Added Scans)"), this);
    m_coAdd = new QLineEdit(IntText(m_coAddCount), this);
    // These three are enabled and disabled together: the number of scans cannot be edited in
    // alignment mode.
    m_coAddControls[0] = collection;
    m_coAddControls[1] = coAddNote;
    m_coAddControls[2] = m_coAdd;
    grid->addWidget(collection, 0, 0);
    grid->addWidget(m_coAdd, 0, 1);
    grid->addWidget(coAddNote, 0, 2);

    auto* interval = new QGroupBox(QStringLiteral("Collection Start Interval"), this);
    auto* ig = new QGridLayout(interval);
    m_minutes = new QLineEdit(IntText(m_intervalMinutes), interval);
    m_seconds = new QLineEdit(IntText(m_intervalSeconds), interval);
    ig->addWidget(new QLabel(QStringLiteral("Minutes"), interval), 0, 0);
    ig->addWidget(m_minutes, 0, 1);
    ig->addWidget(new QLabel(QStringLiteral("Seconds"), interval), 0, 2);
    ig->addWidget(m_seconds, 0, 3);
    grid->addWidget(interval, 1, 0, 1, 3);

    auto* resolution = new QGroupBox(QStringLiteral("Resolution (cm-1)"), this);
    auto* rg = new QHBoxLayout(resolution);
    auto* resolutionGroup = new QButtonGroup(this);
    for (int i = 0; i < 7; ++i) {
        m_resolution[i] = new QRadioButton(QString::fromLatin1(kResolutionTexts[i]), resolution);
        // The id given to each button equals its index, and the group lets only one of the seven
        // be checked.
        resolutionGroup->addButton(m_resolution[i], i);
        rg->addWidget(m_resolution[i]);
    }
    m_resolution[m_resolutionSelection]->setChecked(true);
    grid->addWidget(resolution, 2, 0, 1, 3);

    m_pathBox = new QLineEdit(IntText(m_pathLength), this);
    grid->addWidget(new QLabel(QStringLiteral("Round Trip Path Length:"), this), 3, 0);
    grid->addWidget(m_pathBox, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("(Meters)"), this), 3, 2);

    m_modeList = new QComboBox(this);
    m_modeList->addItems({"PASSIVE", "ACTIVE"});
    // The row is the mode number: 0 for PASSIVE, 1 for ACTIVE. Another number from the profile is
    // shown as the nearer of the two, and ReadBack then takes the row.
    m_modeList->setCurrentIndex(std::clamp(m_ftirMode, 0, 1));
    grid->addWidget(new QLabel(QStringLiteral("FTIR Mode:"), this), 4, 0);
    grid->addWidget(m_modeList, 4, 1);
    m_gainList = new QComboBox(this);
    m_gainList->addItem(QStringLiteral("Auto"));
    // Row 0 is automatic gain and row g stands for a gain of g, so the row serves as the stored
    // selection and runs from 0 to 128.
    for (int g = 1; g <= 128; ++g) m_gainList->addItem(QString::asprintf("%dx", g));
    m_gainList->setCurrentIndex(std::clamp(m_gainSelection, 0, 128));
    grid->addWidget(new QLabel(QStringLiteral("Gain:"), this), 5, 0);
    grid->addWidget(m_gainList, 5, 1);

    auto* stop = new QGroupBox(QStringLiteral("Stop Condition"), this);
    auto* sg = new QGridLayout(stop);
    // Radio buttons exclude each other among those with the same parent. The group box as parent
    // keeps this choice independent of the collection mode further down.
    m_stopWhenSelected = new QRadioButton(QStringLiteral("When Stop is selected"), stop);
    m_stopAfter = new QRadioButton(QStringLiteral("After"), stop);
    m_stopBox = new QLineEdit(IntText(m_stopCount), stop);
    sg->addWidget(m_stopWhenSelected, 0, 0, 1, 3);
    sg->addWidget(m_stopAfter, 1, 0);
    sg->addWidget(m_stopBox, 1, 1);
    sg->addWidget(new QLabel(QStringLiteral("interferograms are collected"), stop), 1, 2);
    (m_automaticStop ? m_stopAfter : m_stopWhenSelected)->setChecked(true);
    m_stopBox->setEnabled(m_automaticStop);
    grid->addWidget(stop, 6, 0, 1, 3);

    m_memoBox = new QLineEdit(QString::fromStdString(m_memo), this);
    // Also shortens a longer memo that came from the profile. ReadBack and FillSetup use the same
    // limit.
    m_memoBox->setMaxLength(64);
    grid->addWidget(new QLabel(QStringLiteral("Memo:"), this), 7, 0);
    grid->addWidget(m_memoBox, 7, 1, 1, 2);
    // Shows six decimals, and ReadBack takes the number from this field again: 15798.12345678
    // becomes 15798.123457 on OK even when the user leaves it alone.
    const std::string text = StringPrintf("%lf", m_laserWaveNumber);
    m_laser = new QLineEdit(QString::fromStdString(text), this);
    grid->addWidget(new QLabel(QStringLiteral("Laser Wavenumber (cm-1):"), this), 8, 0);
    grid->addWidget(m_laser, 8, 1);
    // Asked once, for display only. No function and a function without an answer both show "n/a".
    const std::optional<double> reported = server ? server() : std::nullopt;
    m_serverLaser =
        new QLabel(reported ? QString::fromStdString(StringPrintf("%lf", *reported)) : QStringLiteral("n/a"), this);
    grid->addWidget(new QLabel(QStringLiteral("FTIR default laser wavenumber (cm-1):"), this), 9, 0);
    grid->addWidget(m_serverLaser, 9, 1);

    auto* mode = new QGroupBox(QStringLiteral("Mode"), this);
    auto* mg = new QHBoxLayout(mode);
    m_normal = new QRadioButton(QStringLiteral("Normal collection"), mode);
    m_alignment = new QRadioButton(QStringLiteral("Alignment"), mode);
    mg->addWidget(m_normal);
    mg->addWidget(m_alignment);
    (m_alignmentMode ? m_alignment : m_normal)->setChecked(true);
    for (QWidget* w : m_coAddControls) w->setEnabled(!m_alignmentMode);
    grid->addWidget(mode, 10, 0, 1, 3);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    grid->addWidget(buttons, 11, 0, 1, 3);
    // accept is virtual, so this reaches CSetUpDlg::accept with its checks, not the plain version
    // of the base class.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelpTopic(this, kHelpTopic); });
    // clicked comes from the user's click and not from setChecked, so setting the buttons in code
    // does not run these handlers.
    connect(m_stopWhenSelected, &QRadioButton::clicked, this, [this] {
        m_automaticStop = false;
        m_stopBox->setEnabled(false);
    });
    connect(m_stopAfter, &QRadioButton::clicked, this, [this] {
        m_automaticStop = true;
        m_stopBox->setEnabled(true);
    });
    connect(m_alignment, &QRadioButton::clicked, this, [this] { SetAlignmentMode(true); });
    connect(m_normal, &QRadioButton::clicked, this, [this] { SetAlignmentMode(false); });
}

int CSetUpDlg::SelectedResolution() const
{
    for (int i = 0; i < 7; ++i)
        if (m_resolution[i]->isChecked()) return i;
    // With no button checked the last known selection stands.
    return m_resolutionSelection;
}

void CSetUpDlg::SetAlignmentMode(bool alignment)
{
    (alignment ? m_alignment : m_normal)->setChecked(true);
    // A click on the mode already active must change nothing. Going on with a second click on
    // Alignment would store the 1 now in the field as the normal number of scans.
    if (alignment == m_alignmentMode) return;
    m_alignmentMode = alignment;
    // Taken from the buttons before either branch stores it, so the resolution just picked is kept
    // for the mode being left.
    m_resolutionSelection = SelectedResolution();
    for (QWidget* w : m_coAddControls) w->setEnabled(!alignment);
    int selection = m_resolutionSelection;
    if (alignment) {
        int count = m_coAddCount;
        // The field is read before it is overwritten with 1, so that a count typed but not yet
        // confirmed can come back later. With 64 scans and selection 2, both are stored here;
        // returning to normal collection shows 64 and 2 again.
        ReadIntBox(m_coAdd, 1, 32000, count);
        m_coAddCount = count;
        WriteProfileInt(kSection, "NormalModeCoAddCount", m_coAddCount);
        m_coAddCount = 1;
        WriteProfileInt(kSection, "NormalModeResolutionSelection", m_resolutionSelection);
        // The first time there is no stored alignment resolution, so the current one carries over.
        selection = GetProfileInt(kSection, "AlignmentModeResolutionSelection", m_resolutionSelection);
    } else {
        // Alignment mode has no count of its own to store: the normal count simply replaces the 1.
        m_coAddCount = GetProfileInt(kSection, "NormalModeCoAddCount", m_coAddCount);
        WriteProfileInt(kSection, "AlignmentModeResolutionSelection", m_resolutionSelection);
        selection = GetProfileInt(kSection, "NormalModeResolutionSelection", m_resolutionSelection);
    }
    // Either branch may have read the number from the profile, so it is limited again before it is
    // used as an index.
    m_resolutionSelection = std::clamp(selection, 0, 6);
    m_resolution[m_resolutionSelection]->setChecked(true);
    m_coAdd->setText(IntText(m_coAddCount));
}

bool CSetUpDlg::ReadBack()
{
    // Everything is read into locals and copied to the members only after the last test, so a
    // refused field leaves the members as they were. stopCount starts with the present count
    // because its field is read only when the automatic stop is on.
    int coAdd = 0, path = 0, seconds = 0, minutes = 0, stopCount = m_stopCount;
    double laser = 0;
    // The tests stop at the first refusal, so the user deals with one field at a time. Each time
    // limit is one day: 86400 seconds or 1440 minutes.
    if (!ReadIntBox(m_coAdd, 1, 32000, coAdd) || !ReadIntBox(m_pathBox, 1, 32000, path)
        || !ReadIntBox(m_seconds, 0, 86400, seconds) || !ReadIntBox(m_minutes, 0, 1440, minutes)
        || !ReadDoubleBox(m_laser, 0, 1000000, laser))
        return false;
    // A laser wavenumber of 0 would give resolution 0.
    if (!(laser > 0)) {
        ShowMessage("The laser wavenumber must be greater than 0.");
        m_laser->setFocus();
        m_laser->selectAll();
        return false;
    }
    // A disabled stop field is not read, so whatever it holds cannot keep the dialog from closing.
    if (m_automaticStop && !ReadIntBox(m_stopBox, 1, 2147483646, stopCount)) return false;
    m_coAddCount = coAdd;
    m_pathLength = path;
    m_intervalSeconds = seconds;
    m_intervalMinutes = minutes;
    m_laserWaveNumber = laser;
    m_stopCount = stopCount;
    // The rows of both lists are the stored numbers, so nothing needs converting.
    m_ftirMode = m_modeList->currentIndex();
    m_gainSelection = m_gainList->currentIndex();
    m_memo = m_memoBox->text().left(64).toStdString();
    m_resolutionSelection = SelectedResolution();
    return true;
}

void CSetUpDlg::WriteProfile()
{
    int high = 0, low = 0;
    // After a switch to alignment mode this is 1. The normal count waits under
    // NormalModeCoAddCount until the user switches back, possibly in a later run of the dialog.
    WriteProfileInt(kSection, "CoAddCount", m_coAddCount);
    WriteProfileInt(kSection, "PathLength", m_pathLength);
    // Seconds go up to 86400, more than 16 bits hold, hence two keys. Both must be written
    // together, or JoinHalves would combine halves of different values.
    SplitHalves(m_intervalSeconds, high, low);
    WriteProfileInt(kSection, "DataIntervalSecMSW", high);
    WriteProfileInt(kSection, "DataIntervalSecLSW", low);
    WriteProfileInt(kSection, "DataIntervalMin", m_intervalMinutes);
    WriteProfileInt(kSection, "ResolutionSelection", m_resolutionSelection);
    WriteProfileInt(kSection, "FTIR_Mode", m_ftirMode);
    WriteProfileInt(kSection, "GainSelection", m_gainSelection);
    WriteProfileInt(kSection, "AutomaticStop", m_automaticStop ? 1 : 0);
    SplitHalves(m_stopCount, high, low);
    WriteProfileInt(kSection, "StopAfterCountMSW", high);
    WriteProfileInt(kSection, "StopAfterCountLSW", low);
    WriteProfileString(kSection, "Memo", m_memo);
    // Written as text with six decimals, the same form the field shows.
    const std::string text = StringPrintf("%lf", m_laserWaveNumber);
    WriteProfileString(kSection, "LaserWavenumber", text);
    WriteProfileInt(kSection, "AlignmentModeEnabled", m_alignmentMode ? 1 : 0);
}

void CSetUpDlg::accept()
{
    // On a refusal the dialog stays open and none of the settings are written.
    if (!ReadBack()) return;
    WriteProfile();
    QDialog::accept();
}

double CSetUpDlg::GetExactResolution() const
{
    CFtirResolution r;
    // Computed anew on each call from the selection and the laser wavenumber, so there is no
    // stored result to keep in step with them.
    r.SetFromLaserWaveNumber(m_resolutionSelection, m_laserWaveNumber);
    return r.GetExactResolution();
}

void CSetUpDlg::FillSetup(CFtirSetup& setup) const
{
    // ReadBack holds this count and the path length to 1..32000, so the 16-bit casts lose nothing
    // after OK. Before that the members may still hold unchecked profile values.
    setup.coadditionCount = static_cast<uint16_t>(m_coAddCount);
    setup.dataInterval = GetIntervalTotal();
    setup.roundTripPathLength = static_cast<int16_t>(m_pathLength);
    setup.ftirMode = static_cast<int16_t>(m_ftirMode);
    setup.resolutionClass = m_resolutionSelection;
    setup.stopAfterCount = m_automaticStop;
    // Filled in even when the automatic stop is off; stopAfterCount tells whether the number
    // applies.
    setup.framesToCollect = m_stopCount;
    // Selection 0 sets the automatic flag and gives a gain of 1 in place of 0. Selection 8 clears
    // the flag and gives a gain of 8.
    setup.automaticGain = m_gainSelection == 0;
    setup.gain = static_cast<int16_t>(m_gainSelection == 0 ? 1 : m_gainSelection);
    setup.memo = m_memo.substr(0, 64);
    setup.alignmentMode = m_alignmentMode;
    setup.laserWaveNumber = m_laserWaveNumber;
}
