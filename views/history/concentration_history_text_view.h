#pragma once
// The concentration history of a data document as a table: one row per frame with its number
// and time, one column per displayed chemical. Printed pages carry the title, the header rows
// and as many rows as fit, the columns split over as many pages as the width needs, and a
// footer with the results file path and the page number.

#include "plotting/text/concentration_units_font_large_scroll_view.h"

#include <QString>

#include <string>
#include <vector>

class CConcentrationHistory;

class CConcentrationHistoryTextView : public CConcentrationUnitsFontLargeScrollView {
    Q_OBJECT
public:
    static constexpr int kLeftMargin = 10;
    static constexpr int kHeaderRows = 2;
    static constexpr const char* kTitle = "Concentration History";
    static constexpr const char* kNoData = "No data";
    static constexpr const char* kNoHistory = "No concentration history data is available";

    explicit CConcentrationHistoryTextView(QWidget* parent = nullptr);

    std::vector<std::string>* GetDisplayedChemicals() override;
    virtual CConcentrationHistory* GetConcentrationHistory();

    // The cell of a chemical in a frame, in the view's units and style.
    QString CellText(const std::string& name, int frame);
    // 2 header rows, 3 in the TO-16 style.
    int GetHeaderRowCount() const { return GetViewStyle() == 1 ? kHeaderRows + 1 : kHeaderRows; }

    void DrawView(QPainter& painter) override;
    int DrawPrintHeader(QPainter& painter, unsigned lines, bool withFrameNumber, const QFont* font, bool draw) override;
    int DrawPageHeader(QPainter& painter, CPrintInfo& info) override;
    int GetPrintPageCount(QPainter& painter, CPrintInfo& info) override;

    // The layout of the last drawing: column lefts and widths, and the column page each starts.
    const std::vector<int>& GetColumnWidths() const { return m_columnWidths; }
    int GetRowsPerPage() const { return m_rowsPerPage; }
    int GetColumnPageCount() const { return m_columnPages; }

private:
    void ComputeColumns(QPainter& painter, const std::vector<std::string>& displayed, bool printing);
    QString ZoneText(const CConcentrationHistory& history) const;
    QString To16Text(const std::string& name, const CConcentrationHistory& history);
    int LineHeight(QPainter& painter) const;

    int m_rowsPerPage = 0;
    int m_columnPages = 1;
    std::vector<int> m_columnWidths;
    std::vector<int> m_columnPage; // page (0-based) of each column
};

CKavView* MakeConcentrationHistoryTextView();
