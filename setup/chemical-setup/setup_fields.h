#pragma once
// What the chemical setup dialogs share about their fields: the concentration unit lists and
// their conversions, edits whose shown text stands for the exact stored value until the user
// changes it, the class library's parse and range messages, and putting the focus on a field
// with its text selected.

#include "plotting/widgets/dialog_controls.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class CProcessingSourceParameters;
class QComboBox;
class QLineEdit;
class QWidget;

// A unit list: its texts and the unit codes given to the concentration conversion (0: the
// value is in ppm*m already).
struct CConcentrationUnit {
    const char* text;
    int code;
};
// "PPM * Meters", "PPB * Meters", "uGrams", "mGrams".
const std::vector<CConcentrationUnit>& ProductUnits();
// "PPM * Meters", "PPB * Meters", "PPM", "PPB", "uGram/Meter", "mGram/Meter".
const std::vector<CConcentrationUnit>& AlarmUnits();
void FillUnitList(QComboBox* combo, const std::vector<CConcentrationUnit>& units);

// Conversions between ppm*m and a unit code for one chemical (mass and name).
class CConcentrationUnits {
public:
    explicit CConcentrationUnits(const CProcessingSourceParameters& parameters) : m_parameters(parameters) {}
    double Show(double ppmMetres, int code, float mass, const std::string& name) const;
    // The shown value divided by the conversion of 1.0, when that exceeds 1e-10; else as shown.
    double Store(double shown, int code, float mass, const std::string& name) const;
    // Empty when values can be shown in the unit; otherwise the message naming what is missing
    // (the path length, the molecular mass).
    std::string Unusable(int code, float mass, const std::string& name, const QString& unitText) const;

private:
    const CProcessingSourceParameters& m_parameters;
};

// The focus on the field, its text selected (edits and editable combo boxes).
void SelectField(QWidget* field);

// An editable combo box reports a choice (activated) only when an item is chosen from its
// list: a typed name that matches an item, left or confirmed with Return, stays typed text.
void ActivateOnSelectionOnly(QComboBox* combo);

// Silences every control of a dialog being destroyed: the controls go after the dialog's own
// members, and what they would report then (a list emptied) must reach no handler.
void SilenceControls(QWidget* dialog);

// Shows a message and selects the field; always false (a refused input).
bool RefuseField(const std::string& message, QWidget* field);

// An edit that shows a number: while its text is the one shown, reading gives the exact
// value it was shown for (a chemical stored again keeps values the user did not touch);
// otherwise the text is parsed.
class CValueField {
public:
    explicit CValueField(QLineEdit* edit) : m_edit(edit) {}
    QLineEdit* Edit() const { return m_edit; }
    void Show(double value, const std::string& text);
    void SetText(const QString& text);
    // The value; nothing when the text is not a number.
    std::optional<double> Value() const;
    // The value within low..high, as the class library's exchange reads a float field: a text
    // that is not a number or lies outside the range is refused with its message, the field
    // selected. digits: the precision of the bounds in the message (6 for floats, 15 for doubles).
    bool Read(double& value, double low, double high, int digits = 6) const;
    bool Read(double& value) const;

private:
    QLineEdit* m_edit;
    QString m_shownText;
    double m_shownValue = 0.0;
    bool m_showing = false;
};

// An unsigned field within low..high, read as the class library reads one (" 5" is 5).
bool ReadUnsignedField(QLineEdit* edit, unsigned low, unsigned high, unsigned& value);

// Number texts of the dialogs.
std::string FormatFixed(const char* format, double value);

class QListWidget;

// Name lists of the dialogs. A sorted combo box takes a name at its place in alphabetical
// order (without regard to case) unless it holds it already (exact compare).
void AddSortedName(QComboBox* combo, const std::string& name);
int FindExactName(const QComboBox* combo, const std::string& name);
// The row of the list holding exactly that name, or -1; with ignoreCase, names that differ
// only in case count as that name.
int FindListName(const QListWidget* list, const std::string& name, bool ignoreCase = false);
// Selects a row (-1: none) without telling the list's listeners.
void SelectListRow(QListWidget* list, int row);
void SelectComboRow(QComboBox* combo, int row);
// The selected name of a single-selection list, or empty.
std::string SelectedListName(const QListWidget* list);

// The controls of a dialog by their numbers (the numbers its tests and help name them by).
