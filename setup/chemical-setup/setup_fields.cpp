/*
 * Helpers the chemical setup dialogs use to show, read and refuse field values. A number goes into
 * an edit through CValueField, which hands back the exact stored value while the text is untouched
 * and parses the text otherwise; CConcentrationUnits converts between ppm*m and the unit on show.
 * Refused input ends in RefuseField, whose false return lets a caller stop with a single test.
 * AddSortedName, SelectListRow and SelectComboRow hold the control's signals, so its listeners are
 * not told of changes the program makes.
 */
#include "setup/chemical-setup/setup_fields.h"

#include "core/spectra/processing_source_parameters.h"
#include "core/util/string_printf.h"
#include "platform/user_interaction.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>

#include <cmath>
#include <cstdio>

namespace {
// A conversion of 1 ppm*m that comes out at or below this counts as no conversion: Store does not
// divide by it and Unusable reports the unit.
constexpr double kSmallestFactor = 1e-10;

// The text of a bound in the range message, as printf's %g gives it.
std::string Bound(double value, int digits)
{
    // The * takes the precision from digits: with 6, a bound of 0.5 gives "0.5" and 1000000 gives
    // "1e+06".
    const std::string text = StringPrintf("%.*g", digits, value);
    return text;
}
} // namespace

const std::vector<CConcentrationUnit>& ProductUnits()
{
    // A row of the combo box is not the unit code: row 2 here has code 6. Look the code up in this
    // list by row.
    static const std::vector<CConcentrationUnit> units = {
        {"PPM * Meters", 0}, {"PPB * Meters", 1}, {"uGrams", 6}, {"mGrams", 7}};
    return units;
}

const std::vector<CConcentrationUnit>& AlarmUnits()
{
    static const std::vector<CConcentrationUnit> units = {{"PPM * Meters", 0}, {"PPB * Meters", 1},
                                                          {"PPM", 2},          {"PPB", 3},
                                                          {"uGram/Meter", 4},  {"mGram/Meter", 5}};
    return units;
}

void FillUnitList(QComboBox* combo, const std::vector<CConcentrationUnit>& units)
{
    // Rows follow the order of the vector, so the current index also finds the unit there. Items
    // are appended, so the box has to be empty beforehand.
    for (const CConcentrationUnit& unit : units) combo->addItem(QString::fromLatin1(unit.text));
    combo->setCurrentIndex(0);
}

double CConcentrationUnits::Show(double ppmMetres, int code, float mass, const std::string& name) const
{
    // Code 0 skips the conversion, so it needs neither mass nor path length.
    return code == 0 ? ppmMetres : m_parameters.Acquisition().ConvertConcentration(ppmMetres, code, mass, name);
}

double CConcentrationUnits::Store(double shown, int code, float mass, const std::string& name) const
{
    // The factor is what 1 ppm*m shows as. If that is 1000, a typed 2500 is stored as 2.5.
    const double factor = Show(1.0, code, mass, name);
    return factor > kSmallestFactor ? shown / factor : shown;
}

std::string CConcentrationUnits::Unusable(int code, float mass, const std::string& name, const QString& unitText) const
{
    if (Show(1.0, code, mass, name) > kSmallestFactor) return {};
    // Codes 2 to 5 divide by the path length, 4 to 7 multiply by the molecular mass.
    const bool pathMissing = code >= 2 && code <= 5 && Show(1.0, 2, mass, name) <= kSmallestFactor;
    // Code 2 needs the path but no mass and code 6 the mass but no path, so each probe tests one
    // cause alone. For code 4 both can fail, and the message then joins them with "and".
    const bool massMissing = code >= 4 && Show(1.0, 6, mass, name) <= kSmallestFactor;
    std::string missing;
    if (pathMissing) missing = "the path length is not known";
    if (massMissing) missing += std::string(missing.empty() ? "" : " and ") + "the chemical has no molecular mass";
    // Neither probe covers code 1, for instance, so a failure there gets this general text.
    if (missing.empty()) missing = "the conversion gives no value";
    return "The concentrations cannot be shown in " + unitText.toStdString() + ": " + missing + ".";
}

void SelectField(QWidget* field)
{
    // A null field is accepted, so a message can be shown without a field to go to.
    if (field == nullptr) return;
    field->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

namespace {
// Lets the combo box and its edit handle leaving it and Return with the combo box's signals held.
class CTypedTextFilter : public QObject {
public:
    // The combo box is the parent, so the filter is deleted with it and m_combo stays valid for
    // the filter's life.
    CTypedTextFilter(QComboBox* combo) : QObject(combo), m_combo(combo) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool leaving = event->type() == QEvent::FocusOut;
        const auto* key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
        const bool confirming = key && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
        if (!leaving && !confirming) return false;
        {
            // Calling event() directly does not run the event filters again, so this cannot call
            // itself. The blocker ends with the inner braces.
            const QSignalBlocker hold(m_combo);
            watched->event(event);
        }
        // Return still reaches the dialog (its default button).
        if (confirming) event->ignore();
        return !confirming;
    }

private:
    QComboBox* m_combo;
};
} // namespace

void ActivateOnSelectionOnly(QComboBox* combo)
{
    // The combo box passes its own focus events on to its edit.
    auto* filter = new CTypedTextFilter(combo);
    combo->installEventFilter(filter);
    // A box that is not editable has no edit, so make it editable before calling this.
    if (combo->lineEdit()) combo->lineEdit()->installEventFilter(filter);
}

void SilenceControls(QWidget* dialog)
{
    // The search is recursive and takes in objects that are not widgets, so controls inside group
    // boxes are reached too. Nothing here turns the signals on again.
    for (QObject* child : dialog->findChildren<QObject*>()) child->blockSignals(true);
}

bool RefuseField(const std::string& message, QWidget* field)
{
    ShowMessage(message);
    SelectField(field);
    return false;
}

void CValueField::Show(double value, const std::string& text)
{
    // The text may be rounded: 0.123456 shown as "0.12" still reads back as 0.123456 until the
    // text changes.
    m_shownText = QString::fromStdString(text);
    m_shownValue = value;
    m_showing = true;
    m_edit->setText(m_shownText);
}

void CValueField::SetText(const QString& text)
{
    // Without this, a text equal to the one last shown would still give the old stored value.
    m_showing = false;
    m_edit->setText(text);
}

std::optional<double> CValueField::Value() const
{
    const QString text = m_edit->text();
    // The compare is made before trimming: "0.12 " with a blank added is parsed and gives 0.12.
    if (m_showing && text == m_shownText) return m_shownValue;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

bool CValueField::Read(double& value) const
{
    const std::optional<double> read = Value();
    if (!read) return RefuseField("Please enter a number.", m_edit);
    value = *read;
    return true;
}

bool CValueField::Read(double& value, double low, double high, int digits) const
{
    double read = 0.0;
    if (!Read(read)) return false;
    // Both bounds are allowed. The exact value is tested, not its text: 100.004 shown as "100.00"
    // is refused when high is 100. The caller's variable is written only after this test.
    if (read < low || read > high)
        return RefuseField("Please enter a number between " + Bound(low, digits) + " and " + Bound(high, digits) + ".",
                           m_edit);
    value = read;
    return true;
}

bool ReadUnsignedField(QLineEdit* edit, unsigned low, unsigned high, unsigned& value)
{
    bool ok = false;
    // Fails for empty text, "-3", "2.5" and numbers too large for unsigned.
    const unsigned read = edit->text().trimmed().toUInt(&ok);
    if (!ok) return RefuseField("Please enter a positive integer.", edit);
    if (read < low || read > high)
        return RefuseField("Please enter an integer between " + std::to_string(low) + " and " + std::to_string(high) +
                               ".",
                           edit);
    value = read;
    return true;
}

std::string FormatFixed(const char* format, double value)
{
    // The format must hold exactly one conversion, for a double, such as "%6.2f".
    const std::string text = StringPrintf(format, value);
    return text;
}

void AddSortedName(QComboBox* combo, const std::string& name)
{
    if (FindExactName(combo, name) >= 0) return;
    const QString text = QString::fromStdString(name);
    // Assumes the items are sorted already. Names equal but for case stay ahead of the new one:
    // "benzene" goes in after "Benzene".
    int at = 0;
    while (at < combo->count() && QString::compare(combo->itemText(at), text, Qt::CaseInsensitive) <= 0) ++at;
    const QSignalBlocker hold(combo);
    // Inserting into an empty box makes the new item current and puts its name in the edit, so the
    // typed text is kept and set again.
    const QString typed = combo->isEditable() ? combo->currentText() : QString();
    combo->insertItem(at, text);
    if (combo->isEditable()) combo->setEditText(typed);
}

int FindExactName(const QComboBox* combo, const std::string& name)
{
    return combo->findText(QString::fromStdString(name), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

int FindListName(const QListWidget* list, const std::string& name, bool ignoreCase)
{
    const QString text = QString::fromStdString(name);
    for (int row = 0; row < list->count(); ++row)
        if (QString::compare(list->item(row)->text(), text, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0)
            return row;
    return -1;
}

void SelectListRow(QListWidget* list, int row)
{
    const QSignalBlocker hold(list);
    list->clearSelection();
    if (row >= 0 && row < list->count()) {
        list->setCurrentRow(row);
        list->item(row)->setSelected(true);
    } else {
        // Any row outside the list, not only -1, leaves nothing selected and no current item.
        list->setCurrentItem(nullptr);
    }
}

void SelectComboRow(QComboBox* combo, int row)
{
    const QSignalBlocker hold(combo);
    combo->setCurrentIndex(row);
}

std::string SelectedListName(const QListWidget* list)
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? std::string() : selected.front()->text().toStdString();
}
