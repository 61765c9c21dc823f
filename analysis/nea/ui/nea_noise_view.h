#pragma once
// The NEA noise views of a data document: CNeaNoiseView, the table of every frame's noise,
// bias and slope per region with the run's minimum, maximum, mean and standard deviation, on
// the screen and on paper; CNeaNoiseAbsorbanceView, the plot of the latest frame-to-frame
// absorbance that the test fitted.
//
// The table may hold tens of thousands of frames: only the rows inside the visible area (or
// the printed page) are measured and drawn, and the scroll extent comes from the row count.

#include "plotting/spectrum/spectrum_view.h"
#include "plotting/text/font_scroll_view.h"

#include <QFont>
#include <QString>

class CNeaNoiseResults;
class CResults;

class CNeaNoiseAbsorbanceView : public CSpectrumView {
    Q_OBJECT
public:
    using CSpectrumView::CSpectrumView;
    // The frame-to-frame absorbance of the document's NEA noise algorithm (chain index 4); none
    // before the second processed frame.
    CSpectrum* GetSpectrum(int curve) override;
    QString GetGraphTitle() override { return "Nea Noise Absorbance"; }
    QString GetDataName() override { return "Nea Noise Absorbance"; }
};

class CNeaNoiseView : public CFontScrollView {
    Q_OBJECT
public:
    static constexpr const char* kNoResultsText = "No NEA Noise results available";
    static constexpr const char* kTitle = "NEA Noise Results";

    explicit CNeaNoiseView(QWidget* parent = nullptr);

    void DrawView(QPainter& painter) override;
    int DrawPageHeader(QPainter& painter, CPrintInfo& info) override;
    bool CreateScreenFonts(const CLogFont& font) override;
    bool CreatePrinterFonts(const CLogFont& font, QPainter& printer) override;
    void DeleteScreenFonts() override;
    void DeletePrinterFonts() override;

    // The title font: the text font four units taller, without underline.
    const QFont& GetTitleFont(const QPainter& painter) const;

    // The geometry of the last drawing, for tests and the benchmark.
    struct CLayout {
        int firstColumnWidth = 0;
        int dataColumnWidth = 0;
        int columnCount = 0;      // the frame column and three per region
        int rowCount = 0;         // frames 1 .. highest
        int firstRowDrawn = 0;    // 0-based; -1 when no frame row was drawn
        int lastRowDrawn = -1;
        int tableRight = 0;
    };
    const CLayout& GetLayout() const { return m_layout; }

private:
    // The document's NEA results, or null when the table has nothing to show.
    const CNeaNoiseResults* FindResults() const;

    QFont m_screenTitleFont;
    QFont m_printerTitleFont;
    bool m_printerTitleFontMade = false;
    CLayout m_layout;
};

// For the window registry.
CKavView* MakeNeaNoiseView(QWidget* parent);
CKavView* MakeNeaNoiseAbsorbanceView(QWidget* parent);
