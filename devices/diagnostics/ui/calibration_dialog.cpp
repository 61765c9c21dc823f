/*
 * Lets the operator pick one chemical from a list and give it a concentration and a unit. The
 * dialog works on its own copy of the gas set: SetCalGas brings the set in, OnAdd and OnDelete
 * change the copy and the visible list side by side, and GetCalGas hands the result out.
 * RunCalibrationDialog keeps that order and writes to the caller's set only after OK.
 */
#include "devices/diagnostics/ui/calibration_dialog.h"

#include "core/util/string_printf.h"
#include "platform/user_interaction.h"
#include "plotting/widgets/help_topic.h"
#include "plotting/widgets/bound_boxes.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <cstdio>

namespace {

// OnAdd stores the index of the units box as the gas's unit code, so the order of these texts has
// to follow the unit values of CCalGasData.
const char* const kUnitTexts[] = {"PPM", "PPB", "uMol/Mol"};

} // namespace

CCalibrationDialog::CCalibrationDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Calibration Gas Selection");
    auto* layout = new QGridLayout(this);
    auto* parameters = new QGroupBox("Calibration Gas Parameters", this);
    auto* parametersGrid = new QGridLayout(parameters);
    parametersGrid->addWidget(m_controls.Add(kChemicals, new QListWidget), 0, 0, 1, 2);
    parametersGrid->addWidget(new QLabel("Concentration"), 1, 0);
    parametersGrid->addWidget(new QLabel("Units"), 1, 1);
    parametersGrid->addWidget(m_controls.Add(kConcentration, new QLineEdit("0")), 2, 0);
    auto* units = m_controls.Add(kUnits, new QComboBox);
    for (const char* unit : kUnitTexts)
        units->addItem(unit);
    parametersGrid->addWidget(units, 2, 1);
    auto* add = m_controls.Add(kAdd, new QPushButton("Add"));
    parametersGrid->addWidget(add, 3, 0, 1, 2);
    layout->addWidget(parameters, 0, 0);

    auto* selected = new QGroupBox("Selected Calibration Gases", this);
    auto* selectedGrid = new QGridLayout(selected);
    selectedGrid->addWidget(m_controls.Add(kSelectedGases, new QListWidget), 0, 0);
    auto* remove = m_controls.Add(kDelete, new QPushButton("Delete"));
    selectedGrid->addWidget(remove, 1, 0);
    layout->addWidget(selected, 0, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_controls.Add(kHelp, buttons->button(QDialogButtonBox::Help));
    layout->addWidget(buttons, 1, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelpTopic(this, kHelpContext); });
    connect(add, &QPushButton::clicked, this, &CCalibrationDialog::OnAdd);
    connect(remove, &QPushButton::clicked, this, &CCalibrationDialog::OnDelete);
    // Has to come last: FillLists looks up the lists and the units box by their ids and disables
    // m_ok, which all exist only from here on.
    FillLists();
}

void CCalibrationDialog::SetCalGas(const CCalGas& gases)
{
    m_gases = gases;
    FillLists();
}

void CCalibrationDialog::GetCalGas(CCalGas& gases) const { gases = m_gases; }

// Divides the stored concentration by the gas cell path length, and for PPB also multiplies it by
// 1000. A stored value of 2 x kGasCellPathLength thus reads 2 in PPM or uMol/Mol and 2000 in PPB.
// Any other unit code is shown as PPM.
QString CCalibrationDialog::GasLine(const CCalGasData& gas)
{
    const float k = CCalGasData::kGasCellPathLength;
    float shown = gas.concentration / k;
    const char* unit = kUnitTexts[0];
    if (gas.units == CCalGasData::kPpb) {
        shown = gas.concentration * 1000.0f / k;
        unit = kUnitTexts[1];
    } else if (gas.units == CCalGasData::kMicromolPerMol) {
        unit = kUnitTexts[2];
    }
    return QString::fromStdString(gas.name) + " at "
           + QString::fromStdString(StringPrintf(" %g ", static_cast<double>(shown))) + unit;
}

void CCalibrationDialog::FillLists()
{
    auto* chemicals = m_controls.Get<QListWidget>(kChemicals);
    chemicals->clear();
    for (const std::string& name : m_gases.GetNames())
        chemicals->addItem(QString::fromStdString(name));
    auto* selected = m_controls.Get<QListWidget>(kSelectedGases);
    selected->clear();
    for (int k = 0; k < m_gases.GetGasCount(); ++k)
        if (const CCalGasData* gas = m_gases.GetGas(k))
            selected->addItem(GasLine(*gas));
    m_controls.Get<QComboBox>(kUnits)->setCurrentIndex(0);
    // The lists now match the set just loaded, so there is no change to accept yet.
    m_ok->setEnabled(false);
}

void CCalibrationDialog::OnAdd()
{
    // Tested before the boxes are read, so a full set is reported whatever they hold.
    if (m_gases.GetGasCount() >= 1) {
        ShowMessage("Maximum Number of Calibrating Gases Exceeded", MessageIcon::Exclamation);
        return;
    }
    auto* box = m_controls.Get<QLineEdit>(kConcentration);
    double value = 0.0;
    if (!ReadDoubleBox(box, 0.0, 999999.0, value))
        return;
    m_concentration = static_cast<float>(value);
    auto* chemicals = m_controls.Get<QListWidget>(kChemicals);
    QListWidgetItem* chemical = chemicals->currentItem();
    // A Qt list can have a current item that is not selected, so having a current item does not
    // prove that the operator chose it.
    if (!chemical || !chemical->isSelected()) {
        ShowMessage("No Chemical Selected", MessageIcon::Exclamation);
        return;
    }
    // The range above admits 0, which is refused here. The test is on the float, so an entry too
    // small for a float, such as 1e-60, counts as 0 too.
    if (m_concentration == 0.0f) {
        ShowMessage("No Concentration Specified", MessageIcon::Exclamation);
        box->setFocus();
        box->selectAll();
        return;
    }
    int units = m_controls.Get<QComboBox>(kUnits)->currentIndex();
    // A combo box without a current entry reports -1, which is taken as PPM.
    if (units < 0) units = CCalGasData::kPpm;
    const CCalGasData gas(chemical->text().toStdString(), CCalGasData::ConcentrationFromEntry(m_concentration, units),
                          units);
    // The index equals the count, so the gas goes after the last one; with the limit of one gas
    // above, that is index 0.
    m_gases.SetGas(m_gases.GetGasCount(), gas);
    m_controls.Get<QListWidget>(kSelectedGases)->addItem(GasLine(gas));
    m_ok->setEnabled(true);
}

void CCalibrationDialog::OnDelete()
{
    auto* selected = m_controls.Get<QListWidget>(kSelectedGases);
    const int row = selected->currentRow();
    if (row < 0 || !selected->currentItem()->isSelected()) {
        ShowMessage("No Calibration Gas Selected", MessageIcon::Exclamation);
        return;
    }
    // The list row serves as the gas index, so the set and the list must lose the same row
    // together.
    m_gases.RemoveGas(row);
    // takeItem hands ownership of the item to the caller, so it is deleted here.
    delete selected->takeItem(row);
    m_ok->setEnabled(true);
}

bool RunCalibrationDialog(CCalGas& gases, QWidget* parent)
{
    CCalibrationDialog dialog(parent);
    dialog.SetCalGas(gases);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.GetCalGas(gases);
    return true;
}
