#pragma once
// The window over the document area that lists the chemicals detected in the current frames of
// live and followed documents, by the user's choice: any detected chemical, those at or above
// their warning level, those at or above their trigger level, or never.

#include "views/warnings/warning_documents.h"
#include "views/warnings/warning_panel.h"

#include "plotting/text/scroll_window.h"

#include <QDialog>
#include <QFont>

#include <functional>

class QRadioButton;

// "Detected Chemicals Window": which chemicals show the window.
class CDetectedChemicalsWindowDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 161;
    static inline const char* const kRadioTexts[4] = {
        "When a chemical is detected", "When a chemical is detected above its warning threshold",
        "When a chemical is detected above its trigger threshold", "Never"};

    explicit CDetectedChemicalsWindowDialog(QWidget* parent = nullptr, int option = 3);
    int GetOption() const { return m_option; }
    QRadioButton* GetRadio(int option) const { return m_radios[option]; }

private:
    int m_option = 3;
    QRadioButton* m_radios[4] = {};
};

class CDetectedChemicalsWindow : public CScrollWindow {
    Q_OBJECT
public:
    static constexpr const char* kSection = "DetectedChemicalsWindowOptions";
    static constexpr const char* kOptionKey = "ChemicalsToDisplay";
    enum EOption : int { kAnyDetected = 0, kAboveWarning = 1, kAboveTrigger = 2, kNever = 3 };

    // Runs the options dialog: true on OK with the chosen option. None: the window's own
    // dialog; a test gives its own.
    using OptionsEditor = std::function<bool(QWidget* parent, int& option)>;
    void SetOptionsEditor(OptionsEditor editor) { m_optionsEditor = std::move(editor); }

    // The sources are its maker's and outlive the window.
    explicit CDetectedChemicalsWindow(const CWarningSources& sources);
    ~CDetectedChemicalsWindow() override;

    virtual bool Create(QWidget* owner);
    // Shows or hides the window by the documents, and repaints it while visible.
    void Refresh();
    // The options dialog; on OK the option is stored, written and the window refreshed.
    void EditOptions();

    int GetChemicalsToDisplay() const { return m_chemicalsToDisplay; }
    // The qualifying documents with their qualifying chemicals and bands, for an option.
    static std::vector<CWarningDocument> QualifyingDocuments(const CWarningSources& sources, int option);
    // Where the window goes centred on an owner of that size.
    static QPoint CentreOnOwner(const QSize& owner, const QSize& size);

    const std::vector<CWarningTextRecord>& GetDrawnText() const { return m_drawnText; }
    void OnDraw(QPainter& painter) override;
    // The colours and intro lines the window draws its panel with.
    CWarningPanelStyle PanelStyle() const;

private:
    const CWarningSources& m_sources;
    OptionsEditor m_optionsEditor;
    QWidget* m_owner = nullptr;
    int m_width = 500;
    int m_height = 300;
    QFont m_font;
    int m_chemicalsToDisplay = kNever;
    QColor m_backgroundColor = QColor(128, 128, 255);
    std::vector<CWarningTextRecord> m_drawnText;
};
