#pragma once
// The views of a document's spectral library search results:
// - CSpectralLibrarySearchGraphicView: bars of the chemicals detected in the current frame at
//   the program's detection magnitude, on a signed value axis;
// - CSpectralLibrarySearchHistoryGraphicView: the detected chemicals over the recorded frames
//   (the document's library search history), on a signed value axis;
// - CSpectralLibrarySearchTextView: every entry of every chemical set of the current frame in
//   a list ranked by the column the user clicks.

#include "analysis/library-search/spectral_library_search_results_sort.h"
#include "core/results/arbitrated_result.h"
#include "plotting/text/concentration_units_font_scroll_view.h"
#include "plotting/widgets/flicker_free_list_control.h"
#include "views/concentrations/current_intercepts_view.h"
#include "views/history/concentration_history_view.h"

#include <QStringList>

#include <string>
#include <vector>

class CClsResult;
class CResults;
class CSpectralLibrarySearchResults;
class IDataViewDocument;

class CSpectralLibrarySearchGraphicView : public CCurrentInterceptsView {
    Q_OBJECT
public:
    explicit CSpectralLibrarySearchGraphicView(QWidget* parent = nullptr);

    void OnUpdate(IDocumentObserver* sender, EUpdateHint hint) override;
    std::vector<std::string>* GetDisplayedChemicals() override;
    void GetAvailableChemicals(std::vector<std::string>& names) override;
    // The detected chemicals of the current frame; false (list unchanged) without the
    // program's options, a document, a current frame or library search results in it.
    bool FindAvailableChemicals(std::vector<std::string>& names);
    double GetChemicalConcentration(const std::string& name) override;
    double GetChemicalUncertainty(const std::string& name) override;
    int GetChemicalBelowDetectionLimit(const std::string& name) override;
    bool HasResults() override;
    const CArbitratedResult* GetChemicalResult(const std::string& name) override;

private:
    // The named chemical's result when it is shown (valid, and the frame not hidden as
    // low-confidence), else null.
    const CClsResult* ShownResult(const std::string& name);

    CArbitratedResult m_result;
};

class CSpectralLibrarySearchHistoryGraphicView : public CConcentrationHistoryView {
    Q_OBJECT
public:
    static constexpr const char* kViewName = "Spectral Library Search History";

    explicit CSpectralLibrarySearchHistoryGraphicView(QWidget* parent = nullptr);

    void OnUpdate(IDocumentObserver* sender, EUpdateHint hint) override;
    std::vector<std::string>* GetDisplayedChemicals() override;
    void GetAvailableChemicals(std::vector<std::string>& names) override;
    CConcentrationHistory* GetConcentrationHistory() override;
};

class CSpectralLibrarySearchTextViewListControl : public CFlickerFreeListControl {
    Q_OBJECT
public:
    static constexpr const char* kNoResultsText = "No Results Available";
    static constexpr int kControlId = 108;
    using CFlickerFreeListControl::CFlickerFreeListControl;

protected:
    void DrawOverlay(QPainter& painter) override;
};

class CSpectralLibrarySearchTextView : public CConcentrationUnitsFontScrollView {
    Q_OBJECT
public:
    static constexpr const char* kWidestName = "ButylphosphateMix(mono45,di55)";

    explicit CSpectralLibrarySearchTextView(QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    void OnUpdate(IDocumentObserver* sender, EUpdateHint hint) override;
    void OnFontChanged() override;
    CLogFont GetDefaultLogFont() const override;
    bool HandleCommand(int id, ECommandSource source = ECommandSource::Menu) override;
    bool UpdateCommandUi(int id, CCommandUi& ui) override;
    void OnBeginPrinting(QPainter& painter, CPrintInfo& info) override;
    void OnPrepareDC(QPainter& painter, CPrintInfo* info) override;
    void OnPrint(QPainter& painter, CPrintInfo& info) override;
    int DrawPageHeader(QPainter& painter, CPrintInfo& info) override;

    // A click on a column's heading.
    void OnColumnClick(int column);
    // The text of a cell of the ranked list.
    QString GetCellText(int item, int column);

    CSpectralLibrarySearchTextViewListControl* GetListControl() const { return m_list; }
    const CSpectralLibrarySearchResultsSort& GetSort() const { return m_sort; }
    const QStringList& GetColumnTitles() const { return m_titles; }
    const std::vector<int>& GetColumnWidths() const { return m_widths; }
    // The paper layout of the last print job.
    int GetRowsPerPage() const { return m_rowsPerPage; }
    int GetPagesAcross() const { return m_pagesAcross; }
    int GetTotalPages() const { return m_totalPages; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The current frame's library search results with what ranking needs; false without them.
    struct CFrame {
        IDataViewDocument* document = nullptr;
        CResults* record = nullptr;
        const CSpectralLibrarySearchResults* results = nullptr;
        const CProcessingSourceParameters* source = nullptr;
    };
    bool FindFrame(CFrame& frame) const;
    void MakeColumns();
    int TotalEntries(const CSpectralLibrarySearchResults& results) const;

    CSpectralLibrarySearchTextViewListControl* m_list;
    QStringList m_titles;
    CSpectralLibrarySearchResultsSort m_sort;
    int m_unitsCode = -1;
    std::vector<int> m_widths;
    int m_leftMargin = 0;
    int m_rowsPerPage = 0;
    int m_pagesAcross = 0;
    int m_totalPages = 0;
    int m_printedPage = 0;
    std::vector<int> m_paperWidths;
    std::vector<int> m_pageGroups;
};

// For the window registry.
CKavView* MakeSpectralLibrarySearchGraphicView();
CKavView* MakeSpectralLibrarySearchHistoryGraphicView();
CKavView* MakeSpectralLibrarySearchTextView();
