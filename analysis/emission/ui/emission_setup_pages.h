#pragma once
// The emission-rate setup sheet "Emission Rate Processing Parameters" and its pages: the
// receptors (CReceptorDialog), the chemicals and the tracer gas (CEmissionChemicalsDialog, with
// the modal CTracerDialog) and the open path's geometry (CPlumeCaptureDialog). Each page edits
// a copy of its part of the setup; the copies are taken over when the sheet is closed with OK.
//
// Bearings: the pages take and show the compass bearing from the source to the receptor,
// telescope or retroreflector array. The plume model reads a stored bearing b as the direction
// in which x = d cos(wind direction - b) is downwind, which for a wind direction that names
// where the wind comes from is the direction from the point back to the source; the pages
// store b = (compass bearing + 180) mod 360 and show the stored values back the same way.
//
// Entries that a setup or results file could not hold are refused where they are typed: a
// 65th chemical, a 257th receptor, a receptor name over 32 bytes or shaped as a "[...]"
// section heading.

#include "analysis/emission/emission_rate_parameters.h"
#include "plotting/widgets/help_property_sheet.h"

#include <QDialog>
#include <QString>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// Compass bearing from the source <-> the bearing the setup stores.
float CompassBearingToStored(float compassBearing);
float StoredBearingToCompass(float storedBearing);

// "g/sec" for 0, "mg/sec" for 1, "ug/sec" for 2, "g/sec" otherwise.
QString GetReleaseRateUnitsText(int units);

class CReceptorDialog : public CPropertyPage {
    Q_OBJECT
public:
    static constexpr unsigned kHelpTopic = 100;
    static constexpr int kMaxNameBytes = 32;

    explicit CReceptorDialog(QWidget* parent = nullptr);

    void SetReceptors(const CReceptor& receptors) { m_receptors = receptors; }
    const CReceptor& GetReceptors() const { return m_receptors; }
    // The list line of a receptor.
    static QString FormatReceptorLine(const CReceptorData& receptor);

    void OnAdd();
    void OnDelete();
    void OnHelp() override;

    QLineEdit* NameEdit() const { return m_name; }
    QLineEdit* DistanceEdit() const { return m_distanceEdit; }
    QComboBox* UnitsCombo() const { return m_units; }
    QLineEdit* BearingEdit() const { return m_bearingEdit; }
    QListWidget* ReceptorList() const { return m_list; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* DeleteButton() const { return m_delete; }

protected:
    void OnInitDialog() override;

private:
    void Refuse(const char* text, QLineEdit* field);

    CReceptor m_receptors;
    float m_distance = 0.0f;
    float m_bearing = 0.0f;
    QLineEdit* m_name;
    QLineEdit* m_distanceEdit;
    QComboBox* m_units;
    QLineEdit* m_bearingEdit;
    QPushButton* m_add;
    QPushButton* m_delete;
    QListWidget* m_list;
};

class CTracerDialog : public QDialog {
    Q_OBJECT
public:
    // The rate in grams per second.
    CTracerDialog(const std::string& name, float releaseRate, int units, QWidget* parent = nullptr);

    float GetReleaseRate() const { return m_releaseRate; }
    int GetUnits() const { return m_units; }

    QLineEdit* RateEdit() const { return m_rateEdit; }
    QComboBox* UnitsCombo() const { return m_unitsCombo; }
    QLabel* NameText() const { return m_nameText; }

public slots:
    void accept() override;

private:
    std::string m_name;
    float m_releaseRate;
    int m_units;
    QLabel* m_nameText;
    QLineEdit* m_rateEdit;
    QComboBox* m_unitsCombo;
};

class CEmissionChemicalsDialog : public CPropertyPage {
    Q_OBJECT
public:
    static constexpr unsigned kHelpTopic = 101;

    explicit CEmissionChemicalsDialog(QWidget* parent = nullptr);

    void SetSelection(const CChemicalsSelectedForEmission& selection) { m_selection = selection; }
    const CChemicalsSelectedForEmission& GetSelection() const { return m_selection; }
    int GetSelectionLimit() const { return m_limit; }

    void OnAdd();
    void OnDelete();
    void OnReplace();
    void OnTracerGas();
    void OnHelp() override;

    QListWidget* AvailableList() const { return m_available; }
    QListWidget* SelectedList() const { return m_selected; }
    QLabel* TracerNameText() const { return m_tracerName; }
    QLabel* TracerRateText() const { return m_tracerRate; }
    QLabel* TracerUnitsText() const { return m_tracerUnits; }

protected:
    void OnInitDialog() override;

private:
    void UpdateTracerGroup();
    // Rows of the highlighted items, in list order.
    static std::vector<int> HighlightedRows(const QListWidget* list);
    // The names of the available chemicals not selected, in the list's order.
    std::vector<std::string> m_availableNames;

    CChemicalsSelectedForEmission m_selection;
    int m_limit = 0;
    QListWidget* m_available;
    QListWidget* m_selected;
    QLabel* m_tracerName;
    QLabel* m_tracerRate;
    QLabel* m_tracerUnits;
};

class CPlumeCaptureDialog : public CPropertyPage {
    Q_OBJECT
public:
    static constexpr unsigned kHelpTopic = 102;

    explicit CPlumeCaptureDialog(QWidget* parent = nullptr);

    void SetGeometry(const CPlumeCaptureData& geometry) { m_geometry = geometry; }
    const CPlumeCaptureData& GetGeometry() const { return m_geometry; }
    // The geometry as confirmed: the page's values when it was shown and both distances are
    // not 0 (a 0 is reported and keeps the previous geometry); a page never shown keeps it.
    CPlumeCaptureData TakeOverGeometry(const CPlumeCaptureData& previous);

    bool OnKillActive() override;
    void OnHelp() override;

    QLineEdit* TelescopeDistanceEdit() const { return m_telescopeDistance; }
    QComboBox* TelescopeUnitsCombo() const { return m_telescopeUnits; }
    QLineEdit* TelescopeBearingEdit() const { return m_telescopeBearing; }
    QLineEdit* RetroDistanceEdit() const { return m_retroDistance; }
    QComboBox* RetroUnitsCombo() const { return m_retroUnits; }
    QLineEdit* RetroBearingEdit() const { return m_retroBearing; }
    QRadioButton* RuralButton() const { return m_rural; }
    QRadioButton* UrbanButton() const { return m_urban; }

protected:
    void OnInitDialog() override;

private:
    CPlumeCaptureData m_geometry;
    QLineEdit* m_telescopeDistance;
    QComboBox* m_telescopeUnits;
    QLineEdit* m_telescopeBearing;
    QLineEdit* m_retroDistance;
    QComboBox* m_retroUnits;
    QLineEdit* m_retroBearing;
    QRadioButton* m_rural;
    QRadioButton* m_urban;
};

// The sheet with the three pages over copies of a setup.
class CEmissionRateSheet : public CHelpPropertySheet {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Emission Rate Processing Parameters";

    explicit CEmissionRateSheet(const CEmissionRateAlgorithmParameters& parameters, QWidget* parent = nullptr);

    CReceptorDialog* ReceptorPage() const { return m_receptorPage; }
    CEmissionChemicalsDialog* ChemicalsPage() const { return m_chemicalsPage; }
    CPlumeCaptureDialog* PlumePage() const { return m_plumePage; }
    // The pages' values into the setup (after OK).
    void TakeOver(CEmissionRateAlgorithmParameters& parameters);

private:
    CReceptorDialog* m_receptorPage;
    CEmissionChemicalsDialog* m_chemicalsPage;
    CPlumeCaptureDialog* m_plumePage;
};

// What the application installs as the setup's pages.
class CEmissionRateSetupPages : public IEmissionRateSetupPages {
public:
    bool Run(CEmissionRateAlgorithmParameters& parameters) override;
};

// A numeric field as the dialogs check it when a page is left or confirmed: false with the
// box, the focus and the text selected when it is not a number within [low, high].
bool CheckFloatField(QLineEdit* field, double low, double high, float& value);
