/*
 * Edits the four numbers of a peak amplitude search in text boxes and hands them back only when
 * they are valid together. The constructor fills the boxes from a copy of the settings, accept
 * reads and checks them, and GetSettings returns the copy. PeakAmplitudeSearchDialog wraps this in
 * a callback that builds a new dialog at each call.
 */
#include "devices/diagnostics/ui/peak_amplitude_search_dialog.h"

#include "core/util/string_printf.h"
#include "platform/user_interaction.h"
#include "plotting/widgets/help_topic.h"
#include "plotting/widgets/bound_boxes.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// %g gives up to six significant digits and drops trailing zeros, so 0.250 is shown as 0.25.
QString FloatText(float value)
{
    return QString::fromStdString(StringPrintf("%g", static_cast<double>(value)));
}

} // namespace

CFtirPeakAmplitudeSearchDialog::CFtirPeakAmplitudeSearchDialog(const CPeakAmplitudeSearchSettings& settings,
                                                               QWidget* parent)
    : QDialog(parent), m_settings(settings)
{
    setWindowTitle("FTIR Peak Amplitude Search");
    auto* layout = new QGridLayout(this);
    auto* centre = new QGroupBox("Initial Center Position", this);
    auto* centreGrid = new QGridLayout(centre);
    // Registers the box under its control id, by which accept finds it again.
    const auto addRow = [this](QGridLayout* grid, int row, const QString& label, int id, float value) {
        grid->addWidget(new QLabel(label), row, 0);
        auto* box = m_controls.Add(id, new QLineEdit(FloatText(value)));
        grid->addWidget(box, row, 1);
        grid->addWidget(new QLabel("degrees"), row, 2);
    };
    addRow(centreGrid, 0, "Azimuth:", kAzimuth, settings.initialAzimuth);
    addRow(centreGrid, 1, "Elevation:", kElevation, settings.initialElevation);
    layout->addWidget(centre, 0, 0, 1, 3);
    addRow(layout, 1, "Search extent:", kExtent, settings.extent);
    addRow(layout, 2, "Search step size:", kStep, settings.step);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    m_controls.Add(kHelp, buttons->button(QDialogButtonBox::Help));
    layout->addWidget(buttons, 3, 0, 1, 3);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelpTopic(this, kHelpContext); });
}

void CFtirPeakAmplitudeSearchDialog::accept()
{
    const struct {
        int id;
        double minimum, maximum;
    } fields[] = {{kAzimuth, -180.0, 180.0}, {kElevation, -30.0, 30.0}, {kExtent, 0.001, 5.0}, {kStep, 0.001, 5.0}};
    // Values are read into a local copy, so a refusal halfway leaves m_settings as it was. The
    // targets must stand in the same order as the fields, since both are indexed by k.
    CPeakAmplitudeSearchSettings read = m_settings;
    float* targets[] = {&read.initialAzimuth, &read.initialElevation, &read.extent, &read.step};
    for (size_t k = 0; k < 4; ++k) {
        double value = 0.0;
        if (!ReadDoubleBox(m_controls.Get<QLineEdit>(fields[k].id), fields[k].minimum, fields[k].maximum, value))
            return;
        *targets[k] = static_cast<float>(value);
    }
    // Equal values pass: extent 1 with step 1 is accepted, extent 0.5 with step 1 is not. The
    // return skips the base class's accept, so the dialog stays open.
    if (read.extent < read.step) {
        ShowMessage(kStepTooLarge, MessageIcon::Exclamation);
        auto* step = m_controls.Get<QLineEdit>(kStep);
        step->setFocus();
        step->selectAll();
        return;
    }
    m_settings = read;
    QDialog::accept();
}

CFtirPeakAmplitudeSearchData::Dialog PeakAmplitudeSearchDialog(QWidget* parent)
{
    // The callback may outlive the parent. QPointer turns null when the widget is destroyed, and
    // the dialog then opens without a parent instead of using a dangling pointer.
    QPointer<QWidget> owner(parent);
    return [owner](CPeakAmplitudeSearchSettings& settings) {
        CFtirPeakAmplitudeSearchDialog dialog(settings, owner);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // Written only after OK; on a cancel the caller's settings keep their values.
        settings = dialog.GetSettings();
        return true;
    };
}
