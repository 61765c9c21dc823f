#pragma once
// CMoleculeSetupView, the "Chemical Setup" view: the table of the analysis regions against the
// displayed chemicals with each chemical's role, and optionally ("Detailed &Chemical Setup")
// a block per chemical with its reference, identity, detection limits and alarm levels. Prints
// in slices of region columns and pages of lines; detailed blocks never split across pages.

#include "plotting/text/concentration_units_font_large_scroll_view.h"
#include "setup/chemical-setup-views/chemical_setup_table.h"

class CMoleculeSetupView : public CConcentrationUnitsFontLargeScrollView {
    Q_OBJECT
public:
    static constexpr const char* kViewName = "Chemical Setup";
    static constexpr const char* kSection = "TextChemicalSetup";
    static constexpr const char* kDetailedKey = "DetailedChemicalSetup";
    static constexpr const char* kNoChemicalsText = "No Chemicals Selected";
    // Where an empty setup starts, shown above that line on the screen.
    static constexpr const char* kStartHint =
        "To choose the chemicals, start with Setup > Signal Processing Information...: check CLS under "
        "Algorithms To Perform, select it, then click the Setup... button.";
    static constexpr int kLeftMargin = 10;
    // The unit of every concentration the view shows: ppm*m.
    static constexpr int kSetupConcentrationUnits = 0;

    explicit CMoleculeSetupView(QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    void OnUpdate(IDocumentObserver* sender, EUpdateHint hint) override;
    void DrawView(QPainter& painter) override;
    int DrawPageHeader(QPainter& painter, CPrintInfo& info) override;
    std::vector<std::string>* GetDisplayedChemicals() override;
    int GetPrintPageCount(QPainter& painter, CPrintInfo& info) override;
    bool HandleCommand(int id, ECommandSource source = ECommandSource::Menu) override;
    bool UpdateCommandUi(int id, CCommandUi& ui) override;

    bool IsDetailed() const { return m_detailed != 0; }
    void OnDetailedChemicalSetup();
    // The pages of the last print job.
    const CChemicalSetupPages& GetPages() const { return m_pages; }
    // The table as the view shows it now; empty without a setup.
    CChemicalSetupTable BuildTable();

private:
    bool HasSetup() const;
    unsigned PrintHeaderLines() const;
    // Widths measured in the painter's text font.
    int NameColumnWidth(const CChemicalSetupTable& table, const QFontMetrics& fm) const;
    int ColumnWidth(const QFontMetrics& fm) const;
    int DrawTableLines(QPainter& painter, const CChemicalSetupTable& table, int y, int firstLine, int lineCount,
                       int firstColumn, int columnCount);
    int DrawBlock(QPainter& painter, const std::string& chemical, int y);

    int m_detailed = 1;
    int m_reservedLines = 2;
    int m_leftMargin = kLeftMargin;
    int m_linesPerPage = 0;
    int m_columnsPerSlice = 1;
    CChemicalSetupPages m_pages;
};

CKavView* MakeMoleculeSetupView();
