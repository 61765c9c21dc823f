/*
 * Shows which time zone each results file carries and makes the user settle on one zone. The
 * constructor builds the controls, fills the list from the caller's entries and the combo box from
 * the time-zone database. OK runs accept, which turns the chosen name back into zone data and
 * closes the dialog only if that works; Cancel closes it without touching the stored zone.
 */
#include "reports/ui/ambiguous_time_zone_dialog.h"

#include "core/time/time_zone_database.h"
#include "platform/user_interaction.h"
#include "plotting/widgets/help_topic.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

CAmbiguousTimeZoneDialog::CAmbiguousTimeZoneDialog(const std::vector<CResultsFileTimeZone>& files, QWidget* parent)
    : QDialog(parent), m_files(files)
{
    setWindowTitle(QStringLiteral("Ambiguous Time Zone"));
    auto* list = m_controls.Add(IDC_FILES, new QTreeWidget(this));
    list->setRootIsDecorated(false);
    list->setColumnCount(2);
    list->setHeaderLabels({QStringLiteral("Results File"), QStringLiteral("Time Zone")});
    list->header()->setStretchLastSection(false);
    list->setColumnWidth(0, 250);
    list->setColumnWidth(1, 300);
    list->setMinimumWidth(560);
    // The list owns each item from its construction on, so nothing has to be deleted here.
    for (const CResultsFileTimeZone& entry : m_files)
        new QTreeWidgetItem(list, {QString::fromStdString(entry.filePath), QString::fromStdString(entry.timeZoneName)});

    auto* zones = m_controls.Add(IDC_TIME_ZONES, new QComboBox(this));
    std::vector<std::string> names;
    EnumerateTimeZones(true, names);
    for (const std::string& name : names) zones->addItem(QString::fromStdString(name));
    // Adding items to an empty combo box selects the first one; this takes the selection back, so
    // that OK without a deliberate choice is caught in accept.
    zones->setCurrentIndex(-1);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* help = m_controls.Add(IDC_HELP, new QPushButton(QStringLiteral("Help"), this));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CAmbiguousTimeZoneDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CAmbiguousTimeZoneDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, kHelpTopic); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("The selected files contain data from different time zones:"), this));
    layout->addWidget(list);
    layout->addWidget(new QLabel(QStringLiteral("Select the time zone to use for the summary:"), this));
    layout->addWidget(zones);
    layout->addLayout(buttons);
}

void CAmbiguousTimeZoneDialog::accept()
{
    auto* zones = Control<QComboBox>(IDC_TIME_ZONES);
    if (zones->currentIndex() < 0) {
        ShowMessage("Select the time zone to use for the summary.", MessageIcon::None);
        m_controls.Focus(IDC_TIME_ZONES);
        return;
    }
    const std::string name = zones->currentText().toStdString();
    TIME_ZONE_INFORMATION information{};
    if (!FindTimeZoneByName(name, information)) {
        // Taking the computer's zone instead would place the frames in a zone nobody chose.
        ShowMessage("The time zone \"" + name + "\" cannot be found. Select another time zone for the summary.");
        m_controls.Focus(IDC_TIME_ZONES);
        return;
    }
    // Stored before the base class ends the dialog, so the zone is ready when the caller regains
    // control. The refusals above return first, leaving the dialog open and the zone unchanged.
    m_zone = CTimeZone(information);
    QDialog::accept();
}
