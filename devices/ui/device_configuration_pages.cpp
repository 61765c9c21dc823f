/*
 * Builds the setup pages for the devices a machine has and carries the edited values back to them.
 * Data goes from the device into a page's constructor and controls, from the controls into the
 * page's members in OnKillActive, and through the getters to the device in EndConfiguration.
 * Controls and members can therefore differ until OnKillActive succeeds: the getters return what
 * it last stored or, before that, what the constructor was given. CreatePages starts a run and
 * EndConfiguration ends it by deleting the pages, so page pointers must not be used after that
 * call.
 */
#include "devices/ui/device_configuration_pages.h"

#include "devices/site/hardware_state.h"
#include "devices/site/liquid_nitrogen_controller.h"
#include "devices/site/positioner.h"
#include "devices/site/weather_station.h"
#include "platform/serial_port_names.h"
#include "platform/user_interaction.h"
#include "platform/user_report.h"
#include "plotting/widgets/dialog_ids.h"
#include "plotting/widgets/help_topic.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The stored port is an index from 0 to 5 while the labels count from 1, so index 2 is COM3.
constexpr int kCommPorts = 6;

// Six significant digits hide the noise of the float-to-double conversion: 0.1f shows as 0.1 and
// 99 as 99.
QString FormatLevel(float value) { return QString::number(static_cast<double>(value), 'g', 6); }
} // namespace

// --- CDevicePropertyPage ---------------------------------------------------------------------

CDevicePropertyPage::CDevicePropertyPage(const QString& caption, unsigned helpContext, QWidget* parent)
    : QWidget(parent), m_helpContext(helpContext)
{
    setWindowTitle(caption);
    // AddCommPortCombo and the derived constructors cast layout() to QVBoxLayout, so the layout
    // must be set here and keep that type.
    setLayout(new QVBoxLayout);
}

void CDevicePropertyPage::OnHelp() const { ShowHelpTopic(this, m_helpContext); }

QComboBox* CDevicePropertyPage::AddCommPortCombo(int commPort)
{
    auto* combo = new QComboBox(this);
    combo->setObjectName("CommPort"); // control 242
    for (int port = 1; port <= kCommPorts; ++port) combo->addItem(QString::fromStdString(SerialPortLabel(port)));
    // An index off the list changes only what is shown: given 7, the combo stands on the first
    // entry while the page's member keeps 7 until OnKillActive stores 0.
    combo->setCurrentIndex(commPort >= 0 && commPort < kCommPorts ? commPort : 0);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Comm port:", this));
    row->addWidget(combo);
    row->addStretch();
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    return combo;
}

// --- Positioner ------------------------------------------------------------------------------

CPositionerConfigurationDialog::CPositionerConfigurationDialog(short commPort, QWidget* parent)
    : CDevicePropertyPage("Positioner", kHelpContext, parent), m_nCommPort(commPort)
{
    m_commPort = AddCommPortCombo(commPort);
    static_cast<QVBoxLayout*>(layout())->addStretch();
}

bool CPositionerConfigurationDialog::OnKillActive()
{
    // A combo without a selection reports -1, which must not reach the stored port.
    if (m_commPort->currentIndex() < 0) return false;
    m_nCommPort = static_cast<short>(m_commPort->currentIndex());
    return true;
}

// --- Weather station -------------------------------------------------------------------------

CWeatherStationConfigurationDialog::CWeatherStationConfigurationDialog(short commPort, short stationKind,
                                                                       const std::vector<std::string>& kindNames,
                                                                       QWidget* parent)
    : CDevicePropertyPage("Weather Station", kHelpContext, parent), m_nCommPort(commPort), m_nStationKind(stationKind)
{
    m_commPort = AddCommPortCombo(commPort);
    m_kinds = new QListWidget(this);
    m_kinds->setObjectName("StationKind"); // control 1106
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->addWidget(new QLabel("Type:", this));
    column->addWidget(m_kinds);
    for (const std::string& name : kindNames) m_kinds->addItem(QString::fromStdString(name));
    // Without names the clamp must not run, as its upper bound of -1 would lie below its lower
    // bound. Otherwise a kind off the list goes to the nearest end: with 3 names, 5 selects row 2
    // and -1 selects row 0.
    if (!kindNames.empty()) {
        const int last = static_cast<int>(kindNames.size()) - 1;
        m_kinds->setCurrentRow(std::clamp<int>(stationKind, 0, last));
    }
}

bool CWeatherStationConfigurationDialog::OnKillActive()
{
    if (m_commPort->currentIndex() < 0) return false;
    // An empty list offers nothing to select, so it does not block leaving the page, and the kind
    // given to the constructor is kept. Both tests come before the first assignment, so a refusal
    // changes neither member.
    if (m_kinds->count() > 0 && m_kinds->currentRow() < 0) return false;
    m_nCommPort = static_cast<short>(m_commPort->currentIndex());
    if (m_kinds->count() > 0) m_nStationKind = static_cast<short>(m_kinds->currentRow());
    return true;
}

// --- Liquid-nitrogen controller --------------------------------------------------------------

CLn2ControllerConfigurationDialog::CLn2ControllerConfigurationDialog(short commPort, float startFillLevel,
                                                                     float stopFillLevel, bool probe2Connected,
                                                                     float probe2WarningLevel, QWidget* parent)
    : CDevicePropertyPage("Liquid Nitrogen Controller", kHelpContext, parent), m_nCommPort(commPort),
      m_fStartFillLevel(startFillLevel), m_fStopFillLevel(stopFillLevel), m_fProbe2WarningLevel(probe2WarningLevel),
      m_bProbe2Connected(probe2Connected)
{
    m_commPort = AddCommPortCombo(commPort);
    auto* column = static_cast<QVBoxLayout*>(layout());

    auto* detector = new QGroupBox("Detector dewar", this);
    auto* detectorGrid = new QGridLayout(detector);
    m_startFill = new QLineEdit(FormatLevel(startFillLevel), detector);
    m_startFill->setObjectName("StartFillLevel"); // control 243
    m_stopFill = new QLineEdit(FormatLevel(stopFillLevel), detector);
    m_stopFill->setObjectName("StopFillLevel"); // control 245
    detectorGrid->addWidget(new QLabel("Start fill at", detector), 0, 0);
    detectorGrid->addWidget(m_startFill, 0, 1);
    detectorGrid->addWidget(new QLabel("% full", detector), 0, 2);
    detectorGrid->addWidget(new QLabel("Stop fill at", detector), 1, 0);
    detectorGrid->addWidget(m_stopFill, 1, 1);
    detectorGrid->addWidget(new QLabel("% full", detector), 1, 2);
    column->addWidget(detector);

    auto* supply = new QGroupBox("Supply dewar", this);
    auto* supplyGrid = new QGridLayout(supply);
    m_probe2 = new QCheckBox("Supply dewar probe connected", supply);
    m_probe2->setObjectName("Probe2Connected"); // control 523
    m_probe2->setChecked(probe2Connected);
    m_warnLabel = new QLabel("Warn when below", supply); // static 529
    m_warning = new QLineEdit(FormatLevel(probe2WarningLevel), supply);
    m_warning->setObjectName("Probe2WarningLevel"); // control 452
    m_warnUnit = new QLabel("% full", supply); // static 530
    supplyGrid->addWidget(m_probe2, 0, 0, 1, 3);
    supplyGrid->addWidget(m_warnLabel, 1, 0);
    supplyGrid->addWidget(m_warning, 1, 1);
    supplyGrid->addWidget(m_warnUnit, 1, 2);
    column->addWidget(supply);
    column->addStretch();

    connect(m_probe2, &QCheckBox::toggled, this, &CLn2ControllerConfigurationDialog::EnableWarning);
    // Called once by hand: the box got its state before the connection was made, and toggled is
    // not sent for a box that simply stays unchecked.
    EnableWarning(probe2Connected);
}

// Disabling leaves the text in place, and OnKillActive reads and checks the warning level even
// while its field is disabled.
void CLn2ControllerConfigurationDialog::EnableWarning(bool on)
{
    m_warnLabel->setEnabled(on);
    m_warning->setEnabled(on);
    m_warnUnit->setEnabled(on);
}

// The output is written only on success, so a refused text leaves the caller's variable alone.
bool CLn2ControllerConfigurationDialog::ReadLevel(QLineEdit* edit, float lowest, float highest, float& value)
{
    bool ok = false;
    const double parsed = edit->text().trimmed().toDouble(&ok);
    std::string message;
    if (!ok) message = "Please enter a number.";
    else if (!(parsed >= lowest && parsed <= highest))
        message = "Please enter a number between " + FormatLevel(lowest).toStdString() + " and " +
                  FormatLevel(highest).toStdString() + ".";
    if (message.empty()) {
        value = static_cast<float>(parsed);
        return true;
    }
    ShowMessage(message, MessageIcon::Exclamation);
    // A disabled widget cannot take the focus. This matters for the warning level, whose field is
    // disabled while the probe box is unchecked.
    edit->setEnabled(true);
    edit->setFocus();
    edit->selectAll();
    return false;
}

bool CLn2ControllerConfigurationDialog::OnKillActive()
{
    if (m_commPort->currentIndex() < 0) return false;
    float start = 0, stop = 0, warning = 0;
    // The levels go into locals first and reach the members only when all have passed, so a bad
    // stop level also leaves the stored start level unchanged. The || ends at the first refused
    // field, so one attempt shows at most one message.
    if (!ReadLevel(m_startFill, 0.0f, 99.0f, start) || !ReadLevel(m_stopFill, 1.0f, 100.0f, stop) ||
        !ReadLevel(m_warning, 0.0f, 99.0f, warning))
        return false;
    m_nCommPort = static_cast<short>(m_commPort->currentIndex());
    m_fStartFillLevel = start;
    m_fStopFillLevel = stop;
    m_fProbe2WarningLevel = warning;
    m_bProbe2Connected = m_probe2->isChecked();
    return true;
}

// --- The machine's pages ---------------------------------------------------------------------

CDeviceConfigurationPages::CDeviceConfigurationPages(CHardwareState& machine) : m_machine(machine) {}
CDeviceConfigurationPages::~CDeviceConfigurationPages() = default;

// Pages left from an earlier run are deleted first, which invalidates the pointers returned then.
// A device the machine does not have gets no page, and its member stays empty for EndConfiguration
// to skip.
std::vector<CDevicePropertyPage*> CDeviceConfigurationPages::CreatePages()
{
    m_ln2.reset();
    m_positioner.reset();
    m_weather.reset();
    std::vector<CDevicePropertyPage*> pages;
    if (CLiquidNitrogenController* ln2 = m_machine.GetLiquidNitrogenController()) {
        m_ln2 = std::make_unique<CLn2ControllerConfigurationDialog>(ln2->GetCommPort(), ln2->GetStartFillLevel(),
                                                                    ln2->GetStopFillLevel(), ln2->IsProbe2Connected(),
                                                                    ln2->GetProbe2WarningLevel());
        pages.push_back(m_ln2.get());
    }
    if (CPositioner* positioner = m_machine.GetPositioner()) {
        m_positioner = std::make_unique<CPositionerConfigurationDialog>(positioner->GetCommPort());
        pages.push_back(m_positioner.get());
    }
    if (CWeatherStation* weather = m_machine.GetWeatherStation()) {
        const std::vector<std::string> names = weather->GetStationKindNames();
        // Whatever the weather station has reported by now, fetching the names included, is shown
        // before the page is made. The page is made even when no names came back.
        ShowAndClearUserReport(weather->Report());
        m_weather = std::make_unique<CWeatherStationConfigurationDialog>(weather->GetCommPort(),
                                                                         weather->GetStationKind(), names);
        pages.push_back(m_weather.get());
    }
    return pages;
}

// Call this while the sheet that took the pages still exists. A Qt parent deletes its children, so
// a sheet destroyed first would leave these unique_ptrs with pages already deleted; a page deleted
// first just leaves its parent.
void CDeviceConfigurationPages::EndConfiguration(int sheetResult)
{
    if (sheetResult == IDOK) {
        // The device is fetched again and tested along with its page, since either can be absent.
        // The values passed on are those of the page's members, so text typed but not yet taken
        // over by OnKillActive is not included.
        if (CLiquidNitrogenController* ln2 = m_machine.GetLiquidNitrogenController(); ln2 && m_ln2)
            ln2->SetSettings(m_ln2->GetCommPort(), m_ln2->GetStartFillLevel(), m_ln2->GetStopFillLevel(),
                             m_ln2->GetProbe2Connected(), m_ln2->GetProbe2WarningLevel());
        if (CPositioner* positioner = m_machine.GetPositioner(); positioner && m_positioner)
            positioner->SetCommPort(m_positioner->GetCommPort());
        if (CWeatherStation* weather = m_machine.GetWeatherStation(); weather && m_weather)
            weather->SetSettings(m_weather->GetCommPort(), m_weather->GetStationKind());
    }
    m_ln2.reset();
    m_positioner.reset();
    m_weather.reset();
}
