/*
 * Edits the averaging settings of two windows and hands them to the engine only when the sheet is
 * accepted. Each page works on its own copy, m_setup. The units, type, minutes and hours chosen on
 * the page are a draft that enters m_setup only through OnAdd, while the file name and the save
 * flag are changed there directly. The rows of the list stand for the slots of m_setup.intervals
 * in the same order, and m_listed is the next free slot. EditAveragingParameters loads both pages,
 * runs the sheet until it is cancelled or its file names are accepted, then stores both.
 */
#include "views/averaging/concentration_averaging_dialog.h"

#include "core/results/automatic_file_names.h"
#include "platform/user_interaction.h"
#include "plotting/widgets/dialog_ids.h"
#include "plotting/widgets/help_topic.h"
#include "plotting/widgets/persistent_file_dialog.h"
#include "reports/averaging/concentration_averager.h"
#include "views/averaging/averaging_profile.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

CConcentrationAveragingDialog::CConcentrationAveragingDialog(const QString& caption, bool useDefaultFileNames,
                                                             QWidget* parent)
    : CPropertyPage(caption, parent), m_useDefaultFileNames(useDefaultFileNames)
{
    auto* grid = new QGridLayout(this);
    m_time = new QComboBox;
    m_minutesButton = new QRadioButton("Minutes");
    m_hoursButton = new QRadioButton("Hours");
    m_continuousButton = new QRadioButton("Continuous");
    m_specificButton = new QRadioButton("Specific Intervals");
    // Qt makes radio buttons under one parent exclusive with each other, so each pair needs its
    // own group; without them, choosing Hours would clear Continuous.
    auto* unitsGroup = new QButtonGroup(this);
    unitsGroup->addButton(m_minutesButton);
    unitsGroup->addButton(m_hoursButton);
    auto* typeGroup = new QButtonGroup(this);
    typeGroup->addButton(m_continuousButton);
    typeGroup->addButton(m_specificButton);
    m_startLabel = new QLabel("Start Time");
    m_endLabel = new QLabel("End Time");
    m_start = new QComboBox;
    m_end = new QComboBox;
    m_fromLabel = new QLabel("From:");
    m_toLabel = new QLabel("To:");
    auto* add = new QPushButton("Add");
    auto* remove = new QPushButton("Delete");
    m_list = new QListWidget;
    m_save = new QCheckBox("Save Data to File (ASCII delimited text)");
    m_fileButton = new QPushButton("Filename...");
    m_fileEdit = new QLineEdit;
    m_dataIntervalLabel = new QLabel;
    m_collectionsLabel = new QLabel;
    auto* help = new QPushButton("Help");

    grid->addWidget(new QLabel("Averaging Time"), 0, 0);
    grid->addWidget(m_time, 0, 1);
    grid->addWidget(m_minutesButton, 0, 2);
    grid->addWidget(m_hoursButton, 0, 3);
    grid->addWidget(m_continuousButton, 1, 0);
    grid->addWidget(m_specificButton, 1, 1);
    grid->addWidget(new QLabel("Average for:"), 2, 0);
    grid->addWidget(m_fromLabel, 2, 1);
    grid->addWidget(m_toLabel, 2, 2);
    grid->addWidget(m_startLabel, 3, 0);
    grid->addWidget(m_start, 3, 1);
    grid->addWidget(m_endLabel, 3, 2);
    grid->addWidget(m_end, 3, 3);
    grid->addWidget(add, 4, 0);
    grid->addWidget(remove, 4, 1);
    grid->addWidget(m_list, 5, 0, 1, 4);
    grid->addWidget(m_save, 6, 0, 1, 3);
    grid->addWidget(m_fileButton, 7, 0);
    grid->addWidget(m_fileEdit, 7, 1, 1, 3);
    grid->addWidget(new QLabel("FTIR Data Interval:"), 8, 0);
    grid->addWidget(m_dataIntervalLabel, 8, 1);
    grid->addWidget(new QLabel("Collections per Average:"), 9, 0);
    grid->addWidget(m_collectionsLabel, 9, 1);
    grid->addWidget(help, 10, 3);

    // clicked and activated come from user actions, not from setChecked or setCurrentIndex. The
    // handlers can therefore set their own controls without being called again.
    connect(m_minutesButton, &QRadioButton::clicked, this, [this] { OnMinutes(); });
    connect(m_hoursButton, &QRadioButton::clicked, this, [this] { OnHours(); });
    connect(m_continuousButton, &QRadioButton::clicked, this, [this] { OnContinuous(); });
    connect(m_specificButton, &QRadioButton::clicked, this, [this] { OnSpecificIntervals(); });
    connect(m_time, &QComboBox::activated, this, [this](int index) { OnTimeChosen(index); });
    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_save, &QCheckBox::clicked, this, [this] { OnSaveToggled(); });
    connect(help, &QPushButton::clicked, this, [this] { OnHelp(); });
    connect(m_fileButton, &QPushButton::clicked, this, [this] {
        CPersistentFileDialog dialog("Concentration Averaging File", false, false, ".avg", "*.avg", 0,
                                     "Averaged (*.avg)|*.avg |All Files (*.*)|*.*||", this);
        if (dialog.DoModal() != IDOK) return;
        // GetAveragingSetup returns m_setup, not the text on show, so the chosen path has to be
        // put in both.
        m_setup.fileName = dialog.GetPathName();
        m_fileEdit->setText(QString::fromStdString(m_setup.fileName));
    });
    // Needs every control to exist, since it fills and enables them.
    Initialise();
}

QString CConcentrationAveragingDialog::HalfHourText(int index)
{
    // Two indices make an hour: 17 gives hour 8 and an odd remainder, so "08:30".
    return QString::asprintf("%02d:%02d", index / 2, index % 2 ? 30 : 0);
}

QString CConcentrationAveragingDialog::DataIntervalText(float minutes)
{
    // Written as a negated comparison so that NaN also gives "Unknown". Fractions are cut off, not
    // rounded: 0.5 gives "30 Sec" and 2.7 gives "2 Min ".
    if (!(minutes > 0)) return "Unknown";
    if (minutes < 1) return QString::asprintf("%d Sec", static_cast<int>(minutes * 60));
    return QString::asprintf("%ld Min ", static_cast<long>(minutes));
}

double CConcentrationAveragingDialog::CollectionsPerAverage(int averagingMinutes, float dataInterval, QString& text)
{
    // Guards the division below; the negated test also turns away a NaN interval.
    if (averagingMinutes <= 0 || !(dataInterval > 0)) {
        text = "N/A";
        return 0.0;
    }
    // The cap keeps the figure within the five digits of the label. An hour of averaging with data
    // every 0.5 minutes gives 120 collections.
    double value = std::min(99999.0, averagingMinutes / static_cast<double>(dataInterval));
    if (value > 1)
        text = QString::asprintf("%5.0f", value);
    else if (value > 0)
        text = "<1";
    else
        text = "N/A";
    return value;
}

CConcentrationAveragingDialog::EOverlap CConcentrationAveragingDialog::TestOverlap(int start, int end,
                                                                                  const CAvgSetup& setup, int listed,
                                                                                  int averagingMinutes)
{
    if (start == end) return kTooShort;
    // An end before the start lies on the next day, so a day of 48 half hours is added: 22:00 to
    // 02:00 is 44 to 4, counted as 44 to 52, which is 8 half hours or 240 minutes.
    const int newEnd = end < start ? end + 48 : end;
    // Only the slots in use are compared. The empty ones hold no interval, and the new one is not
    // stored yet.
    for (int i = 0; i < std::min(listed, CAvgSetup::kMaxIntervals); ++i) {
        const CAvgTimeSetup& other = setup.intervals[static_cast<size_t>(i)];
        int s = start, e = newEnd;
        int os = other.start, oe = other.end < other.start ? other.end + 48 : other.end;
        const bool newWraps = end < start, otherWraps = other.end < other.start;
        if (newWraps && !otherWraps) {
            os += 48;
            oe += 48;
        } else if (otherWraps && !newWraps) {
            s += 48;
            e += 48;
        }
        // Intervals that merely touch do not overlap: 08:00 to 10:00 (16 to 20) may be followed by
        // 10:00 to 12:00 (20 to 24), because s >= oe holds.
        if (!(e <= os || s >= oe)) return kOverlap;
    }
    return (newEnd - start) * 30 < averagingMinutes ? kTooShort : kNoOverlap;
}

QString CConcentrationAveragingDialog::IntervalLine(const CAvgTimeSetup& interval, int type) const
{
    const QString time = QString::asprintf("%d", interval.averagingTime);
    if (type == CAvgSetup::kContinuous)
        return time + (interval.units == 1 ? " Hour Continuous Averaging" : " Minute Continuous Averaging");
    return time + (interval.units == 1 ? " Hour Averaging from " : " Minute Averaging from ") +
           HalfHourText(interval.start) + "  to  " + HalfHourText(interval.end);
}

void CConcentrationAveragingDialog::SetAveragingSetup(const CAvgSetup& setup)
{
    // Replaces the whole copy, so anything edited on the page before this call is lost. The data
    // interval is kept apart from the setup and survives.
    m_setup = setup;
    Initialise();
}

void CConcentrationAveragingDialog::SetDataInterval(float minutes)
{
    // The unrounded interval is kept for the division in CollectionsPerAverage; only the label
    // shows the shortened form.
    m_dataInterval = minutes;
    m_dataIntervalLabel->setText(DataIntervalText(minutes));
    UpdateCollections();
}

// Rebuilds the page from m_setup and resets the draft to minutes, continuous and zero time. It
// clears the combos and the list first, so it can run again whenever a new setup arrives.
void CConcentrationAveragingDialog::Initialise()
{
    m_start->clear();
    m_end->clear();
    for (int i = 0; i < 48; ++i) {
        m_start->addItem(HalfHourText(i));
        m_end->addItem(HalfHourText(i));
    }
    // No time is preselected, so that OnAdd can tell a missing choice (index -1) from midnight
    // (index 0).
    m_start->setCurrentIndex(-1);
    m_end->setCurrentIndex(-1);
    m_list->clear();
    if (m_setup.type == CAvgSetup::kInterval) {
        for (const CAvgTimeSetup& interval : m_setup.intervals) {
            // A slot with both times at 0 marks the end of the used ones. OnAdd cannot create such
            // an interval, because its length of 0 is below any averaging time it accepts.
            if (interval.start == 0 && interval.end == 0) break;
            m_list->addItem(IntervalLine(interval, CAvgSetup::kInterval));
        }
    } else if (m_setup.type == CAvgSetup::kContinuous && m_setup.numberOfIntervals > 0) {
        m_list->addItem(IntervalLine(m_setup.intervals[0], CAvgSetup::kContinuous));
    }
    m_listed = std::min(m_setup.numberOfIntervals, CAvgSetup::kMaxIntervals);
    m_dataIntervalLabel->setText(DataIntervalText(m_dataInterval));
    m_units = 0;
    m_type = CAvgSetup::kContinuous;
    m_minutes = m_hours = 0;
    m_minutesButton->setChecked(true);
    m_continuousButton->setChecked(true);
    // Has to follow the reset of m_units and m_type, which decide what the combo offers.
    FillTimeCombo();
    m_time->setCurrentIndex(-1);
    EnableTimes(false);
    UpdateCollections();
    m_fileEdit->setText(QString::fromStdString(m_setup.fileName));
    m_save->setChecked(m_setup.writeToFile != 0);
    UpdateFileControls();
}

void CConcentrationAveragingDialog::FillTimeCombo()
{
    m_time->clear();
    if (m_units == 0) {
        for (int m = 0; m <= 55; m += 5) m_time->addItem(QString::number(m));
    } else {
        // Two different half-hour marks are at most 47 steps apart, 23 h 30 min, so 24 hours could
        // not fit a specific interval. Continuous averaging has no such limit.
        const int last = m_type == CAvgSetup::kInterval ? 23 : 24;
        for (int h = 0; h <= last; ++h) m_time->addItem(QString::number(h));
    }
}

void CConcentrationAveragingDialog::UpdateCollections()
{
    QString text;
    CollectionsPerAverage(AveragingMinutes(), m_dataInterval, text);
    m_collectionsLabel->setText(text);
}

void CConcentrationAveragingDialog::UpdateFileControls()
{
    const bool save = m_setup.writeToFile != 0;
    m_fileEdit->setEnabled(save);
    m_fileButton->setEnabled(save && !m_useDefaultFileNames);
    // Only the text on show is replaced; m_setup.fileName keeps the stored name, which
    // OnSaveToggled puts back when saving is switched off.
    if (save && m_useDefaultFileNames) m_fileEdit->setText(kDefaultFileNameText);
}

void CConcentrationAveragingDialog::EnableTimes(bool on)
{
    for (QWidget* w : {static_cast<QWidget*>(m_start), static_cast<QWidget*>(m_end), static_cast<QWidget*>(m_startLabel),
                       static_cast<QWidget*>(m_endLabel), static_cast<QWidget*>(m_fromLabel), static_cast<QWidget*>(m_toLabel)})
        w->setEnabled(on);
}

void CConcentrationAveragingDialog::OnMinutes()
{
    m_units = 0;
    m_minutesButton->setChecked(true);
    FillTimeCombo();
    // Minutes and hours are remembered separately, so going to the other unit and back brings the
    // earlier choice back. The combo has just been refilled and has lost its selection.
    m_time->setCurrentIndex(m_time->findText(QString::number(m_minutes)));
    UpdateCollections();
}

void CConcentrationAveragingDialog::OnHours()
{
    m_units = 1;
    m_hoursButton->setChecked(true);
    FillTimeCombo();
    m_time->setCurrentIndex(m_time->findText(QString::number(m_hours)));
    UpdateCollections();
}

void CConcentrationAveragingDialog::OnTimeChosen(int index)
{
    m_time->setCurrentIndex(index);
    // A cleared selection counts as zero time, which OnAdd refuses.
    const int value = index < 0 ? 0 : m_time->itemText(index).toInt();
    (m_units == 1 ? m_hours : m_minutes) = value;
    UpdateCollections();
}

void CConcentrationAveragingDialog::OnContinuous()
{
    m_continuousButton->setChecked(true);
    EnableTimes(false);
    m_type = CAvgSetup::kContinuous;
    // The choice of hours depends on the type, so the combo is refilled once m_type is set. The
    // choice of minutes is the same for both types and can stay.
    if (m_units == 1) OnHours();
}

void CConcentrationAveragingDialog::OnSpecificIntervals()
{
    m_specificButton->setChecked(true);
    EnableTimes(true);
    m_type = CAvgSetup::kInterval;
    if (m_units == 1) OnHours();
}

// Checks the draft against what is already listed and appends it to m_setup. Each refusal shows a
// message and returns before anything is changed, so a failed Add leaves the setup and the list as
// they were.
void CConcentrationAveragingDialog::OnAdd()
{
    const int time = m_units == 1 ? m_hours : m_minutes;
    // The stored type counts only while something is listed. After the last row is deleted, either
    // type may be added again.
    const bool listedContinuous = m_listed > 0 && m_setup.type == CAvgSetup::kContinuous;
    const bool listedSpecific = m_listed > 0 && m_setup.type == CAvgSetup::kInterval;
    if (m_type == CAvgSetup::kContinuous) {
        if (listedSpecific) {
            ShowMessage("Can not mix different types of averaging methods on the same averaging window.");
            return;
        }
        if (m_listed > 0) {
            ShowMessage("Maximum Number of Intervals Exceeded");
            return;
        }
        // A window that averages over no time would never run.
        if (time <= 0) {
            ShowMessage(kZeroTimeMessage);
            return;
        }
        // A continuous window has one slot and no times of day, hence index 0 and zero start and
        // end.
        m_setup.intervals[0] = CAvgTimeSetup(m_units, time, 0, 0);
        m_list->addItem(IntervalLine(m_setup.intervals[0], CAvgSetup::kContinuous));
        m_listed = 1;
        m_setup.numberOfIntervals = 1;
        m_setup.type = CAvgSetup::kContinuous;
        return;
    }
    if (listedContinuous) {
        ShowMessage("Can not mix different types of averaging methods on the same averaging window.");
        return;
    }
    if (m_listed >= CAvgSetup::kMaxIntervals) {
        ShowMessage("Maximum Number of Intervals Exceeded");
        return;
    }
    const int start = m_start->currentIndex(), end = m_end->currentIndex();
    if (start < 0) {
        ShowMessage("No Start time has been selected");
        return;
    }
    if (end < 0) {
        ShowMessage("No End time has been selected");
        return;
    }
    if (time <= 0) {
        ShowMessage(kZeroTimeMessage);
        return;
    }
    const int minutes = AveragingMinutes();
    // Length in minutes, with a day added when the interval runs past midnight: 22:00 to 02:00 is
    // (4 - 44) * 30 + 1440 = 240. Equal times give 0 and are refused, since the averaging time is
    // positive here.
    const int length = (end - start) * 30 + (end < start ? 1440 : 0);
    if (length < minutes) {
        ShowMessage(" Averaging Time is Greater than the Averaging Interval");
        return;
    }
    if (m_listed > 0) {
        const EOverlap overlap = TestOverlap(start, end, m_setup, m_listed, minutes);
        if (overlap == kOverlap) {
            ShowMessage("There is an overlap in the Start and Stop Times");
            return;
        }
        if (overlap == kTooShort) {
            ShowMessage(" Averaging Time is Greater than the Averaging Interval");
            return;
        }
    }
    // m_listed is below kMaxIntervals here and is raised only after the slot and its row are
    // written, so both use the same index.
    m_setup.intervals[static_cast<size_t>(m_listed)] = CAvgTimeSetup(m_units, time, start, end);
    m_list->addItem(IntervalLine(m_setup.intervals[static_cast<size_t>(m_listed)], CAvgSetup::kInterval));
    ++m_listed;
    m_setup.numberOfIntervals = m_listed;
    m_setup.type = CAvgSetup::kInterval;
}

void CConcentrationAveragingDialog::OnDelete()
{
    const int selected = m_list->currentRow();
    // Nothing selected: nothing to delete.
    if (selected < 0 || selected >= m_list->count()) return;
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete m_list->takeItem(selected);
    if (selected < CAvgSetup::kMaxIntervals) {
        m_setup.intervals[static_cast<size_t>(selected)] = CAvgTimeSetup();
        if (m_setup.type == CAvgSetup::kInterval) {
            // Closes the gap so that row and slot numbers still agree: with A, B and C listed,
            // deleting row 0 leaves B, C and an empty slot. Without this the next Add would
            // overwrite C.
            for (int i = selected; i + 1 < CAvgSetup::kMaxIntervals; ++i)
                m_setup.intervals[static_cast<size_t>(i)] = m_setup.intervals[static_cast<size_t>(i + 1)];
            m_setup.intervals[CAvgSetup::kMaxIntervals - 1] = CAvgTimeSetup();
        }
    }
    m_listed = std::max(0, m_listed - 1);
    m_setup.numberOfIntervals = m_listed;
    // Clears the selection, so a second click on Delete does not remove the row that moved up.
    m_list->setCurrentRow(-1);
}

void CConcentrationAveragingDialog::OnSaveToggled()
{
    // The flag in m_setup leads and the check box follows it, so the two cannot drift apart.
    m_setup.writeToFile = m_setup.writeToFile ? 0 : 1;
    m_save->setChecked(m_setup.writeToFile != 0);
    if (!m_setup.writeToFile) m_fileEdit->setText(QString::fromStdString(m_setup.fileName));
    UpdateFileControls();
}

void CConcentrationAveragingDialog::OnHelp() { ShowHelpTopic(this, 60); }

bool EditAveragingParameters(CConcentrationAverager& engine, CAutomaticFileNameScheduler& scheduler,
                             const AveragingSheetRunner& runner)
{
    return EditAveragingParameters(engine, scheduler.IsEnabled(), nullptr, runner);
}

bool CAveragingSheetDialogs::EditAveragingParameters(CConcentrationAverager& averaging, CAutomaticFileNameScheduler& scheduler)
{
    // The leading :: is needed because the member function of the same name hides the free ones
    // inside this class.
    return ::EditAveragingParameters(averaging, scheduler, m_runner);
}

bool EditAveragingParameters(CConcentrationAverager& engine, bool automaticFileNaming, QWidget* parent,
                             const AveragingSheetRunner& runner)
{
    CHelpPropertySheet sheet("Concentration Averaging Parameters", parent);
    auto* page1 = new CConcentrationAveragingDialog("Averaging Window 1", automaticFileNaming);
    auto* page2 = new CConcentrationAveragingDialog("Averaging Window 2", automaticFileNaming);
    sheet.AddPage(page1);
    sheet.AddPage(page2);
    // Seconds to minutes, the unit the pages work in: 30 becomes 0.5.
    const float interval = engine.GetCollectionInterval() / 60.0f;
    CConcentrationAveragingDialog* pages[2] = {page1, page2};
    for (int w = 0; w < 2; ++w) {
        pages[w]->SetDataInterval(interval);
        pages[w]->SetAveragingSetup(LoadAveragingWindowPage(engine, w));
    }
    for (;;) {
        const bool ok = runner ? runner(sheet, *page1, *page2) : sheet.exec() == QDialog::Accepted;
        // Cancel leaves before the engine has been given anything; the edits go away with the
        // pages.
        if (!ok) return false;
        if (automaticFileNaming) {
            // With automatic naming the names on the pages are not used, so they are not checked
            // and one accepted round is enough.
            for (int w = 0; w < 2; ++w) engine.SetReopen(w, pages[w]->GetAveragingSetup().writeToFile != 0);
            break;
        }
        CUserReport refusals;
        // Both pages are checked together. If the names are refused, the loop shows the same pages
        // again with the edits still in them.
        const bool namesFit =
            CConcentrationAverager::CheckWindowFileNames(page1->GetAveragingSetup(), page2->GetAveragingSetup(), refusals);
        ShowUserReport(refusals);
        if (namesFit) break;
    }
    for (int w = 0; w < 2; ++w) StoreAveragingWindowPage(engine, w, pages[w]->GetAveragingSetup());
    // Called once, after the setups of both windows are stored.
    engine.UpdateBothOn();
    return true;
}
