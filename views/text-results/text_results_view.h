#pragma once
// The text results report of a data document's current frame: boxed sections one below the
// other (general data, water-line alignment, the CLS, neural-network and calibration gas
// summaries and, in the detailed report, the CLS and neural-network details), on screen and on
// paper. Command ID_DETAILED_RESULTS switches between the summary and the detailed report; the
// choice is kept in the per-user profile.

#include "plotting/text/chemical_sort_font_scroll_view.h"

#include <QFont>
#include <QString>

#include <map>
#include <optional>
#include <string>
#include <utility>

class CArbitratedResult;
class IDataViewDocument;
class CResults;
class CResultHdr;
class CSpectrum;

class CTextResultsView : public CChemicalSortFontScrollView {
    Q_OBJECT
public:
    static constexpr const char* kSection = "TextConcentrationAnalysisResults";
    static constexpr const char* kDetailedKey = "DetailedReport";

    explicit CTextResultsView(QWidget* parent = nullptr);
    ~CTextResultsView() override;

    bool IsDetailedReport() const { return m_detailed; }
    void OnDisplayMoreDetailedResults();

    QString FormatResultValue(double uncertainty, double concentration, double detectionLimit) const;

    void DrawView(QPainter& painter) override;
    int DrawPageHeader(QPainter& painter, CPrintInfo& info) override;
    std::vector<std::string>* GetDisplayedChemicals() override;
    bool HandleCommand(int id, ECommandSource source = ECommandSource::Menu) override;
    bool UpdateCommandUi(int id, CCommandUi& ui) override;

private:
    struct Report;
    void DrawGeneralData(Report& r);
    void DrawWaterLineAlignment(Report& r);
    void DrawClsSummary(Report& r);
    void DrawAspSummary(Report& r);
    void DrawCalibrationGasSummary(Report& r);
    void DrawClsDetail(Report& r);
    void DrawAspDetail(Report& r);
    void OpenSection(Report& r, int needed);
    // The drawn extent ends a few units below a table.
    void EndTable(Report& r, int right, int unitsBelow);
    // A result in display units, and whether it is shown as "No data".
    struct CDisplayedResult {
        bool noData;
        double concentration;
        double uncertainty;
        double detectionLimit;
    };
    CDisplayedResult Displayed(const Report& r, const CArbitratedResult& result, const std::string& name);
    // The unit label and the "3s" heading (s as sigma), centred in [left, right].
    void DrawUnitLabel(Report& r, int left, int right, int y);
    void DrawSigmaHeading(Report& r, int left, int right, int y);
    // Weight-file wavenumbers, read once per frame.
    std::optional<std::pair<float, float>> WeightFileWavenumbers(const std::string& path, const Report& r);

    bool m_detailed = true;
    const CResults* m_weightCacheRecord = nullptr;
    int m_weightCacheFrame = -1;
    std::map<std::string, std::optional<std::pair<float, float>>> m_weightCache;
};

// For the window registry.
CKavView* MakeTextResultsView(QWidget* parent);
