#pragma once
// A plot view over curves the test gives, as a spectrum view would own it: it resets the
// window to all points while the user has chosen none, and counts what the tests watch.

#include "plotting/graph/line_graphics.h"

#include "core/spectra/spectrum.h"

#include <QPainter>

#include <memory>
#include <vector>

class CTestPlot : public CLineGraphics {
public:
    static inline const QColor kCurveColor{12, 34, 210};

    CTestPlot() { SetViewTitle("Absorbance Spectrum"); }

    QColor GetCurveColor(int curve) override { return curve == 0 ? kCurveColor : QColor(200, 40, 40); }

    void DrawContents(QPainter& painter) override
    {
        ++draws;
        SetPointCount(curves.empty() ? 0u : static_cast<unsigned>(curves[0].size()));
        if (!IsWindowSet()) ShowAllPoints();
        DrawPendingOrCurrentGraph(painter);
    }
    bool HasData() override { return !curves.empty(); }
    int GetCurveCount() override { return static_cast<int>(curves.size()); }
    double GetY(int index, int curve) override
    {
        ++reads;
        return curves.at(static_cast<size_t>(curve)).at(static_cast<size_t>(index));
    }
    QString GetYAxisTitle() override { return "Absorbance"; }
    QString GetXAxisTitle() override { return "Point"; }
    CSpectrum* GetSpectrum(int) override { return memo.get(); }
    bool AskZoomCoordinates(double* start, double* end) override
    {
        *start = zoomStart;
        *end = zoomEnd;
        return zoomAnswer;
    }
    void SetMemo(const std::string& text)
    {
        memo = std::make_unique<CSpectrum>();
        memo->GetSourceParameters().Acquisition().SetMemoLine1(text);
    }

    std::vector<std::vector<double>> curves;
    std::unique_ptr<CSpectrum> memo;
    double zoomStart = 0.0;
    double zoomEnd = 0.0;
    bool zoomAnswer = true;
    int draws = 0;
    long long reads = 0;
};
