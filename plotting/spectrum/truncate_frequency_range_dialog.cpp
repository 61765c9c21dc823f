/*
 * Asks for a start and an end wavenumber and lets the dialog close with OK only after both have
 * passed the checks. The constructor fills the edits from the profile; accept() reads them back
 * through TakeValue, compares the two, optionally tests them against the spectrum, and then writes
 * the profile. The displayed-range button fills the edits and goes through the same accept(), so
 * it gets no shortcut around the checks. A refusal shows a message, puts the focus on an edit and
 * leaves the dialog open.
 */
#include "plotting/spectrum/truncate_frequency_range_dialog.h"

#include "plotting/widgets/help_topic.h"

#include "core/util/string_printf.h"
#include "platform/settings_store.h"
#include "platform/user_interaction.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

namespace {
constexpr double kMinimum = 0.0;
constexpr double kMaximum = 8000.0;

// Profile text carries six decimals: 1234.5 is stored as "1234.500000", and finer digits are
// rounded away.
std::string FormatLf(double value)
{
    const std::string text = StringPrintf("%lf", value);
    return text;
}

// Text that does not start with a number gives the fallback. Only the leading number counts, so
// "700abc" reads as 700, while TakeValue refuses such text.
double ReadLf(const std::string& text, double fallback)
{
    double value = fallback;
    if (std::sscanf(text.c_str(), "%lf", &value) != 1) value = fallback;
    return value;
}

// The number as the dialog shows it (the shortest form that reads back the same).
QString Show(double value) { return QString::number(value, 'g', 15); }
} // namespace

CTruncateFrequencyRangeDialog::CTruncateFrequencyRangeDialog(double displayedStart, double displayedEnd,
                                                             bool checkIntersection, double spectrumStart,
                                                             double spectrumStop, QWidget* parent)
    : QDialog(parent),
      m_displayedStart(displayedStart),
      m_displayedEnd(displayedEnd),
      m_checkIntersection(checkIntersection),
      m_spectrumStart(spectrumStart),
      m_spectrumStop(spectrumStop)
{
    setWindowTitle("Frequency Range");
    // The member's initial value serves both as the default for a missing key and as the fallback
    // for unreadable text.
    m_start = ReadLf(GetProfileString(kSection, "StartFrequency", FormatLf(m_start)), m_start);
    m_end = ReadLf(GetProfileString(kSection, "EndFrequency", FormatLf(m_end)), m_end);

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_startEdit = new QLineEdit(Show(m_start), this);
    m_startEdit->setObjectName("243");
    m_endEdit = new QLineEdit(Show(m_end), this);
    m_endEdit->setObjectName("245");
    grid->addWidget(new QLabel("Start:", this), 0, 0);
    grid->addWidget(m_startEdit, 0, 1);
    grid->addWidget(new QLabel("cm-1", this), 0, 2);
    grid->addWidget(new QLabel("End:", this), 1, 0);
    grid->addWidget(m_endEdit, 1, 1);
    grid->addWidget(new QLabel("cm-1", this), 1, 2);
    layout->addLayout(grid);
    m_displayedRange = new QPushButton("Truncate to displayed frequency range", this);
    m_displayedRange->setObjectName("488");
    // Push buttons in a dialog are auto-default; without this, Enter could press this button
    // instead of OK.
    m_displayedRange->setAutoDefault(false);
    layout->addWidget(m_displayedRange);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    layout->addWidget(buttons);
    // QDialog::accept is virtual, so OK runs the override below with its checks.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelpTopic(this, kHelpTopic); });
    connect(m_displayedRange, &QPushButton::clicked, this, &CTruncateFrequencyRangeDialog::OnDisplayedRange);
}

void CTruncateFrequencyRangeDialog::FocusEdit(QLineEdit* edit)
{
    m_focused = edit;
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

bool CTruncateFrequencyRangeDialog::TakeValue(QLineEdit* edit, double& value)
{
    // Kept in a local because the end pointer set by strtod points into these bytes.
    const QByteArray bytes = edit->text().trimmed().toLatin1();
    char* end = nullptr;
    const double v = std::strtod(bytes.constData(), &end);
    // strtod reports 0 for empty text with the end pointer on the terminator, so emptiness needs
    // its own test. "12x" stops at the x and is refused; "1e3" is taken as 1000.
    if (bytes.isEmpty() || (end && *end != '\0')) {
        ShowMessage("Please enter a number.", MessageIcon::Exclamation);
        FocusEdit(edit);
        return false;
    }
    if (v < kMinimum || v > kMaximum) {
        const std::string text = StringPrintf("Please enter a number between %g and %g.", kMinimum, kMaximum);
        ShowMessage(text, MessageIcon::Exclamation);
        FocusEdit(edit);
        return false;
    }
    value = v;
    return true;
}

void CTruncateFrequencyRangeDialog::accept()
{
    double start = 0.0, end = 0.0;
    if (!TakeValue(m_startEdit, start) || !TakeValue(m_endEdit, end)) return;
    // The members take the values before the range checks, so after a refusal GetStart and GetEnd
    // already return the refused pair.
    m_start = start;
    m_end = end;
    if (m_end <= m_start) {
        ShowMessage(kInvertedText, MessageIcon::Exclamation);
        FocusEdit(m_endEdit);
        return;
    }
    // Ranges that merely touch do not intersect: for a spectrum from 700 to 4000 a start of 4000
    // is refused, a start of 3999 passes.
    if (m_checkIntersection && (m_start >= m_spectrumStop || m_end <= m_spectrumStart)) {
        ShowMessage(kNoIntersectionText, MessageIcon::Exclamation);
        // The focus goes to the start when the range lies beyond the spectrum's end, otherwise to
        // the end.
        FocusEdit(m_spectrumStop <= m_start ? m_startEdit : m_endEdit);
        return;
    }
    WriteProfileString(kSection, "StartFrequency", FormatLf(m_start));
    WriteProfileString(kSection, "EndFrequency", FormatLf(m_end));
    QDialog::accept();
}

void CTruncateFrequencyRangeDialog::OnDisplayedRange()
{
    m_start = m_displayedStart;
    m_end = m_displayedEnd;
    // accept() reads the edits, not the members, so the texts must be set first.
    m_startEdit->setText(Show(m_start));
    m_endEdit->setText(Show(m_end));
    accept();
}
