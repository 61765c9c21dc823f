/*
 * Lets the user edit the nitrogen fill and FTIR acceptance parameters and the laser wave number,
 * beside read-only defaults. The constructor builds the rows from a table and fills three lists by
 * position: limits, editable fields and defaults. Show writes parameters into a list of fields,
 * and Read checks one field against its limits. Accepting reads every field before it changes a
 * parameter, so a refused entry leaves them all as they were. The table, Show and accept share one
 * order of values, which has to be changed in all three together.
 */
#include "devices/ui/advanced_system_configuration_dialog.h"

#include "plotting/widgets/help_topic.h"
#include "platform/settings_store.h"
#include "platform/user_interaction.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Six significant digits print integers of up to six digits without an exponent. The integer rows
// need that, since Read parses them as whole numbers: 65536, the highest limit among them, stays
// "65536".
QString Number(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

// Works on copies of both parameter sets. The laser wave number is not passed in but read from the
// application's settings.
CAdvancedSystemConfigurationDialog::CAdvancedSystemConfigurationDialog(
    const CLiquidNitrogenFillCycleParameters& fillCycle, const CLiquidNitrogenFillCycleParameters& fillCycleDefaults,
    const CFtirRawScanAcceptanceParameters& acceptance, const CFtirRawScanAcceptanceParameters& acceptanceDefaults,
    QWidget* parent)
    : QDialog(parent), m_fillCycle(fillCycle), m_fillCycleDefaults(fillCycleDefaults), m_acceptance(acceptance),
      m_acceptanceDefaults(acceptanceDefaults), m_laserWaveNumber(GetApplicationLaserWaveNumber())
{
    setWindowTitle(tr("Advanced System Configuration"));
    setObjectName("AdvancedSystemConfigurationDialog");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Warning:"), this));
    layout->addWidget(new QLabel(tr("Incorrect settings of these values can cause damage to the Tolvane hardware\n"
                                    "and/or collection of poor quality data."),
                                 this));
    struct CRow {
        const char* label;
        Kind kind;
        double lowest, highest;
        const char* unit;
    };
    // The row order fixes each value's index: 0 to 2 for the fill cycle, 3 and 4 for fill
    // operations, 5 to 11 for the acceptance tests. A row added or moved here shifts the indexes
    // used in Show and accept.
    const std::vector<std::pair<const char*, std::vector<CRow>>> groups = {
        {"Liquid nitrogen fill cycle",
         {{"Fill time:", kInteger, 0, 10000, "seconds"},
          {"Time between fills:", kInteger, 0, 10000, "seconds"},
          {"Maximum consecutive fill cycles:", kInteger, 0, 10000, ""}}},
        {"Liquid nitrogen fill operations",
         {{"Maximum temporally close fill operations:", kUnsigned, 1, 9999, ""},
          {"Fill operation suppression duration:", kUnsigned, 0, 1440, "minutes"}}},
        {"FTIR raw scan acceptance tests",
         {{"Minimum voltage:", kFloat, 0, 10, "volts"},
          {"ZPD position tolerance:", kInteger, 0, 32767, ""},
          {"Beam block threshold:", kFloat, 0, 100, "percent"},
          {"Clipping magnitude maximum tolerance:", kInteger, 0, 32768, "counts"},
          {"Clipping magnitude delta threshold:", kInteger, 0, 32768, "counts"},
          {"Largest delta noise allowed:", kFloat, 0, 1000000, ""},
          {"Largest mean difference allowed:", kInteger, 0, 65536, "counts"}}},
    };
    for (const auto& [caption, rows] : groups) {
        auto* box = new QGroupBox(tr(caption), this);
        auto* grid = new QGridLayout(box);
        int line = 0;
        for (const CRow& row : rows) {
            auto* current = new QLineEdit(box);
            auto* standard = new QLineEdit(box);
            // The default can be selected and copied but not edited; Read never looks at this
            // column.
            standard->setReadOnly(true);
            grid->addWidget(new QLabel(tr(row.label), box), line, 0);
            grid->addWidget(current, line, 1);
            grid->addWidget(new QLabel(tr(row.unit), box), line, 2);
            grid->addWidget(new QLabel(tr("Default:"), box), line, 3);
            grid->addWidget(standard, line, 4);
            ++line;
            // These three lists grow together, so one index finds a row's limits, its editable
            // field and its default.
            m_fields.push_back({row.kind, row.lowest, row.highest});
            m_current.push_back(current);
            m_defaults.push_back(standard);
        }
        layout->addWidget(box);
    }
    auto* constants = new QGroupBox(tr("Static"), this);
    auto* grid = new QGridLayout(constants);
    auto* laser = new QLineEdit(Number(m_laserWaveNumber), constants);
    laser->setObjectName("LaserWaveNumber");
    grid->addWidget(new QLabel(tr("Laser Wave Number:"), constants), 0, 0);
    grid->addWidget(laser, 0, 1);
    // Infinite limits mean that the range test turns no ordinary number away; the text still has
    // to be a number.
    m_fields.push_back({kFloat, -HUGE_VAL, HUGE_VAL});
    // The laser field comes after the twelve table rows and so has index 12. It gets no entry in
    // the defaults list, which ends at index 11.
    m_current.push_back(laser);
    layout->addWidget(constants);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    // The reset role triggers neither accepted nor rejected, so the button needs its own
    // connection and leaves the dialog open.
    QPushButton* reset = buttons->addButton(tr("Reset All"), QDialogButtonBox::ResetRole);
    reset->setObjectName("ResetAll");
    connect(reset, &QPushButton::clicked, this, &CAdvancedSystemConfigurationDialog::OnResetAll);
    // Connected to this class's accept, which checks the fields first and closes the dialog only
    // if all of them pass.
    connect(buttons, &QDialogButtonBox::accepted, this, &CAdvancedSystemConfigurationDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::Help), &QPushButton::clicked, this, [this] { ShowHelpTopic(this, kHelpTopic); });
    layout->addWidget(buttons);

    // Both calls need the lists complete, as Show writes to the first twelve entries of whichever
    // list it is given. The laser field got its text when it was made.
    Show(m_fillCycle, m_acceptance, m_current);
    Show(m_fillCycleDefaults, m_acceptanceDefaults, m_defaults);
}

void CAdvancedSystemConfigurationDialog::Show(const CLiquidNitrogenFillCycleParameters& fillCycle,
                                              const CFtirRawScanAcceptanceParameters& acceptance,
                                              const std::vector<QLineEdit*>& fields)
{
    // In the order of the table's rows. Each value is widened to double so that integers and
    // floats go through the same formatting.
    const double values[] = {double(fillCycle.m_nSecondsToFill),
                             double(fillCycle.m_nSecondsToWait),
                             double(fillCycle.m_nMaximumConsecutiveCycles),
                             double(fillCycle.m_nMaximumTemporallyCloseFills),
                             double(fillCycle.m_nSuppressionDurationMinutes),
                             double(acceptance.minimumVoltage),
                             double(acceptance.zpdTolerance),
                             double(acceptance.beamBlockPercentage),
                             double(acceptance.clippingTolerance),
                             double(acceptance.clippingDelta),
                             double(acceptance.largestNoiseRatio),
                             double(acceptance.largestMeanDifference)};
    // Runs over the twelve values and not over the fields, so the laser field at index 12 is left
    // alone when the editable list is passed.
    for (size_t i = 0; i < std::size(values); ++i)
        fields[i]->setText(Number(values[i]));
}

// Changes only the texts of the editable fields; the parameters follow when the dialog is
// accepted, and Cancel still discards the reset. The laser wave number has no default here and
// keeps what was typed.
void CAdvancedSystemConfigurationDialog::OnResetAll() { Show(m_fillCycleDefaults, m_acceptanceDefaults, m_current); }

// Returns true with the parsed number in value. Otherwise it tells the user what is wrong, selects
// the field's text for retyping and returns false. An empty field does not parse, so it is refused
// too.
bool CAdvancedSystemConfigurationDialog::Read(int index, double& value)
{
    const CField& field = m_fields[index];
    QLineEdit* edit = m_current[index];
    const QString text = edit->text().trimmed();
    bool ok = false;
    QString message;
    if (field.kind == kFloat) {
        value = text.toDouble(&ok);
        if (!ok)
            message = tr("Enter a number.");
        else if (value < field.lowest || value > field.highest)
            message = tr("Enter a number between %1 and %2.").arg(field.lowest).arg(field.highest);
    } else {
        // Parsing as a whole number refuses "2.5" before any range test. A negative number does
        // parse, so "-5" in an unsigned row is refused by the lower limit, with the range message.
        const qlonglong number = text.toLongLong(&ok);
        value = static_cast<double>(number);
        if (!ok)
            message = field.kind == kUnsigned ? tr("Enter a positive integer.") : tr("Enter an integer.");
        else if (value < field.lowest || value > field.highest)
            message = tr("Enter an integer between %1 and %2.").arg(field.lowest).arg(field.highest);
    }
    // An empty message stands for success, as each refusal above sets one.
    if (message.isEmpty())
        return true;
    ShowMessage(message.toStdString(), MessageIcon::Exclamation);
    edit->setFocus();
    edit->selectAll();
    return false;
}

void CAdvancedSystemConfigurationDialog::accept()
{
    // Twelve table rows and the laser wave number. The loop below writes one value for each
    // editable field, so another row needs a larger array as well.
    double values[13] = {};
    // Stops at the first refused field, so the user sees one message at a time and the dialog
    // stays open.
    for (int i = 0; i < static_cast<int>(m_current.size()); ++i)
        if (!Read(i, values[i]))
            return;
    // The range tests have passed by now, so the values fit the types they are cast to: the
    // largest integer limit, 65536, is far inside 32 bits.
    m_fillCycle.m_nSecondsToFill = static_cast<int>(values[0]);
    m_fillCycle.m_nSecondsToWait = static_cast<int>(values[1]);
    m_fillCycle.m_nMaximumConsecutiveCycles = static_cast<int>(values[2]);
    m_fillCycle.m_nMaximumTemporallyCloseFills = static_cast<uint32_t>(values[3]);
    m_fillCycle.m_nSuppressionDurationMinutes = static_cast<uint32_t>(values[4]);
    m_acceptance.minimumVoltage = static_cast<float>(values[5]);
    m_acceptance.zpdTolerance = static_cast<int32_t>(values[6]);
    m_acceptance.beamBlockPercentage = static_cast<float>(values[7]);
    m_acceptance.clippingTolerance = static_cast<int32_t>(values[8]);
    m_acceptance.clippingDelta = static_cast<int32_t>(values[9]);
    m_acceptance.largestNoiseRatio = static_cast<float>(values[10]);
    m_acceptance.largestMeanDifference = static_cast<int32_t>(values[11]);
    QDialog::accept();
    // Unlike the parameters, which stay in this dialog's members, the laser wave number is handed
    // to the application directly.
    SetApplicationLaserWaveNumber(values[12]);
}
