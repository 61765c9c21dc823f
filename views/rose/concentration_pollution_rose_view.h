#pragma once
// The concentration rose: for one chemical, its detections and detection limits over the 16
// wind sectors of one of the document's two concentration results summaries (all frames while
// low-confidence data are shown, else the confident frames), with a report panel, an optional
// table of the sector averages and a tip with a sector's figures on a click. Its tool bar
// chooses the chemical and the frames the summaries are averaged over.

#include "plotting/spectrum/spectrum_tool_bar.h"
#include "plotting/text/chemical_sort_font_scroll_view.h"

#include <QFont>
#include <QPointer>
#include <QString>

#include <memory>
#include <string>

class CConcentrationResultsSummary;
class CDataTipWindow;
class QComboBox;
class QLineEdit;

class CConcentrationRoseToolBar : public CAutoRepeatToolBar {
    Q_OBJECT
public:
    static constexpr int kSlotCount = 21;
    static constexpr int kListWidth = 200;
    static constexpr int kEditWidth = 46;
    // The command of each position (0: separator; the list and the edits by their ids).
    static const int kSlotCommands[kSlotCount];
    static const unsigned kSlotRepeats[kSlotCount];

    explicit CConcentrationRoseToolBar(QWidget* parent = nullptr);

    QComboBox* GetChemicalList() const { return m_list; }
    QLineEdit* GetStartEdit() const { return m_start; }
    QLineEdit* GetEndEdit() const { return m_end; }
    const QFont& GetListFont() const { return m_font; }
    static QString PromptOf(int id);

private:
    void SendToView(int id);

    QComboBox* m_list = nullptr;
    QLineEdit* m_start = nullptr;
    QLineEdit* m_end = nullptr;
    QFont m_font;
};

// Registers the tool bar's maker with the frames of "Concentration Rose" (once).
void RegisterConcentrationRoseToolBar();

class CConcentrationPollutionRoseView : public CChemicalSortFontScrollView {
    Q_OBJECT
public:
    static constexpr const char* kViewName = "Concentration Rose";
    static constexpr const char* kSection = "Concentration Rose";
    static constexpr const char* kScaleKey = "ScaleBasedOnConcentration";
    static constexpr const char* kDetailedKey = "DisplayDetailedReport";
    static constexpr const char* kNoData = "Concentration results or weather data not available";
    static constexpr const char* kTipTitle = "Concentration Averages";
    static constexpr const char* kTipLabels =
        "Chemical: \nWind Sector: \nDetections: \nTimes Wind In Sector: \nAverage Concentration: \nAverage MDL: ";

    explicit CConcentrationPollutionRoseView(QWidget* parent = nullptr);
    ~CConcentrationPollutionRoseView() override;

    static QString SectorName(int sector);
    // The sector under a point at (dx, dy) from the centre, y growing downward.
    static int SectorAt(double dx, double dy);
    // The scale of the rings and wedges: the top value and its ring step, from the largest
    // sector averages (display units) and the chemical's largest concentration.
    struct CRingScale {
        double top = 40.0;
        double step = 10.0;
    };
    static CRingScale ComputeRingScale(double maximumConcentration, double largestAverage, double largestMdl,
                                       bool scaleOnConcentration);
    static QString RingLabel(double value, const CRingScale& scale);

    std::vector<std::string>* GetDisplayedChemicals() override;
    CConcentrationResultsSummary* GetSummary() const;
    void SetToolBar(CConcentrationRoseToolBar* bar) { m_bar = bar; }
    CConcentrationRoseToolBar* GetToolBar();

    void SetFrameRange(int first, int last);
    void FillChemicalList();
    void OnAverageFrames();
    void OnLButtonDown(const QPoint& client);
    void OnKillFocus(QWidget* gaining);
    void OnChemicalChosen();

    void DrawView(QPainter& painter) override;
    void OnInitialUpdate() override;
    bool HandleCommand(int id, ECommandSource source = ECommandSource::Menu) override;
    bool UpdateCommandUi(int id, CCommandUi& ui) override;

    const std::string& GetSelectedChemical() const { return m_selectedChemical; }
    void SetSelectedChemical(const std::string& name) { m_selectedChemical = name; }
    int GetFirstFrame() const { return m_firstFrame; }
    int GetLastFrame() const { return m_lastFrame; }
    bool GetScaleOnConcentration() const { return m_scaleOnConcentration; }
    bool GetDetailedReport() const { return m_detailedReport; }
    QPoint GetRoseCentre() const { return m_centre; }
    double GetRoseRadius() const { return m_radius; }
    CRingScale GetLastScale() const { return m_scale; }
    CDataTipWindow& GetDataTip() const { return *m_tip; }
    const QString& GetTipValues() const { return m_tipValues; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    double ToDisplayUnits(double value) const;
    QString UnitLabel() const;
    QString FormatTime(int64_t time) const;
    void StepList(int delta);
    void StepSelected(int delta);

    int m_firstFrame = 0;
    int m_lastFrame = 0;
    std::string m_selectedChemical;
    bool m_scaleOnConcentration = true;
    bool m_detailedReport = true;
    QPoint m_centre;
    double m_radius = 0.0;
    CRingScale m_scale;
    std::unique_ptr<CDataTipWindow> m_tip;
    QPointer<CConcentrationRoseToolBar> m_bar;
    QString m_tipValues;
};

CKavView* MakeConcentrationPollutionRoseView();
