/*
 * Lets the user edit two search settings, the chemical groups and the detection magnitude, in
 * modal dialogs. Each dialog works on its own copy, checks the input in accept() and stays open
 * with a message when it refuses it, so its getter is read only after exec() returns Accepted.
 * EditGroups then hands the groups back to the caller, while the options object keeps the
 * magnitude and writes it to the profile, where its constructor finds it again. Typed and stored
 * magnitudes pass through the same parser.
 */
#include "analysis/library-search/ui/spectral_library_search_dialogs.h"

#include "analysis/library-search/spectral_library_search_parameters.h"
#include "core/util/string_printf.h"
#include "platform/settings_store.h"
#include "platform/user_interaction.h"
#include "plotting/widgets/help_topic.h"
#include "plotting/widgets/list_box_of_check_boxes.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

namespace {
// The row has no parent until the caller's addLayout takes it over; the buttons belong to the
// dialog from the start. Because accept() is virtual, the OK connection reaches the derived
// dialog's override and therefore its checks.
QHBoxLayout* Buttons(QDialog* dialog, unsigned helpTopic)
{
    auto* ok = new QPushButton("OK", dialog);
    auto* cancel = new QPushButton("Cancel", dialog);
    auto* help = new QPushButton("Help", dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(help, &QPushButton::clicked, dialog, [help, helpTopic] { ShowHelpTopic(help, helpTopic); });
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addWidget(help);
    return row;
}

// A magnitude as the profile or the dialog gives it: a finite number within [0, 3e38].
bool ParseMagnitude(const std::string& text, double& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const double parsed = std::strtod(begin, &end);
    // Text that does not start with a number, empty text included, leaves end at begin.
    if (end == begin) return false;
    while (*end == ' ' || *end == '\t') ++end;
    // Only blanks may follow the number: "5 " passes, "5x" stops at the x and fails. NaN compares
    // false with both limits, so isfinite is what turns it away, along with an overflow such as
    // "1e999".
    if (*end != '\0' || !std::isfinite(parsed) || parsed < 0.0 ||
        parsed > CSpectralLibrarySearchViewOptionsDialog::kMaximum)
        return false;
    value = parsed;
    return true;
}

} // namespace

// --- the group dialog ------------------------------------------------------------------------

CSpectralLibrarySearchDialog::CSpectralLibrarySearchDialog(const std::vector<bool>& groups, QWidget* parent)
    : QDialog(parent), m_groups(groups)
{
    setWindowTitle("Spectral Library Search");
    m_list = new CListBoxOfCheckBoxes(this);
    m_list->setObjectName(QStringLiteral("control%1").arg(kGroupList));
    for (size_t i = 0; i < m_groups.size(); ++i) {
        // Row i of the list stands for element i of m_groups; accept() relies on the same order.
        m_list->addItem(QString::fromStdString(CSpectralLibrarySearchAlgorithmParameters::GetGroupName(static_cast<int>(i))));
        m_list->SetCheck(static_cast<int>(i), m_groups[i] ? 1 : 0);
    }
    connect(m_list, &CListBoxOfCheckBoxes::CheckToggled, m_list, [this] { m_list->viewport()->update(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Include in spectral library search:", this));
    layout->addWidget(m_list);
    layout->addLayout(Buttons(this, kHelpTopic));
}

// Refuses to close while no group is checked; m_groups keeps its old values until the check has
// passed.
void CSpectralLibrarySearchDialog::accept()
{
    bool any = false;
    for (int i = 0; i < m_list->count(); ++i) any = any || m_list->GetCheck(i) != 0;
    if (!any) {
        ShowMessage("At least one of the chemical groups must be selected.");
        m_list->setFocus(Qt::OtherFocusReason);
        return;
    }
    for (int i = 0; i < m_list->count() && i < static_cast<int>(m_groups.size()); ++i)
        m_groups[static_cast<size_t>(i)] = m_list->GetCheck(i) != 0;
    QDialog::accept();
}

bool CSpectralLibrarySearchDialog::EditGroups(std::vector<bool>& groups)
{
    // The caller's vector is assigned only after OK, so Cancel leaves it untouched.
    CSpectralLibrarySearchDialog dialog(groups);
    if (dialog.exec() != QDialog::Accepted) return false;
    groups = dialog.GetGroups();
    return true;
}

// --- the view options ------------------------------------------------------------------------

CSpectralLibrarySearchViewOptionsDialog::CSpectralLibrarySearchViewOptionsDialog(double current, double defaultMagnitude,
                                                                                 QWidget* parent)
    : QDialog(parent), m_current(current), m_default(defaultMagnitude)
{
    setWindowTitle("Spectral Library Search");
    // Ten significant digits are shown and accept() parses this text, so OK on an untouched
    // 0.12345678912 gives 0.1234567891.
    m_currentEdit = new QLineEdit(QString::number(current, 'g', 10), this);
    m_currentEdit->setObjectName(QStringLiteral("control%1").arg(kCurrentEdit));
    m_defaultEdit = new QLineEdit(QString::number(defaultMagnitude, 'g', 10), this);
    m_defaultEdit->setObjectName(QStringLiteral("control%1").arg(kDefaultEdit));
    // Shown for reference only; accept() does not read it.
    m_defaultEdit->setReadOnly(true);
    auto* form = new QFormLayout;
    form->addRow(new QLabel("Minimum magnitude of concentration/GOF to consider a chemical detected:", this));
    form->addRow(m_currentEdit);
    form->addRow("Default:", m_defaultEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(Buttons(this, CSpectralLibrarySearchOptions::kHelpTopic));
}

void CSpectralLibrarySearchViewOptionsDialog::accept()
{
    double value = 0.0;
    if (!ParseMagnitude(m_currentEdit->text().trimmed().toStdString(), value)) {
        ShowMessage("Please enter a number between 0 and 3e+38.");
        m_currentEdit->setFocus(Qt::OtherFocusReason);
        m_currentEdit->selectAll();
        return;
    }
    // Set before the base accept() ends exec(), so Edit() can fetch it right afterwards.
    m_current = value;
    QDialog::accept();
}

CSpectralLibrarySearchOptions::CSpectralLibrarySearchOptions()
{
    double value = kDefaultMagnitude;
    // With no stored value the fallback text "5.000000" is parsed instead. When parsing fails, the
    // member keeps its initial 5.0.
    if (ParseMagnitude(GetProfileString(kSection, kMagnitudeKey, StringPrintf("%f", kDefaultMagnitude)), value))
        m_currentMagnitude = value;
}

bool CSpectralLibrarySearchOptions::Edit()
{
    CSpectralLibrarySearchViewOptionsDialog dialog(m_currentMagnitude, m_defaultMagnitude);
    if (dialog.exec() != QDialog::Accepted) return false;
    m_currentMagnitude = dialog.GetCurrent();
    // Six decimals are stored, so 0.1234567 stays as it is in this object but reads back as
    // 0.123457 in the next one.
    WriteProfileString(kSection, kMagnitudeKey, StringPrintf("%f", m_currentMagnitude));
    return true;
}
