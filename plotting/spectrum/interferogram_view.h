#pragma once
// The plots of the document's signal and background interferograms: the samples of the
// collection buffer in volts over the one-based sample number. They reuse the spectrum view's
// drawing, zoom and auto-scale, with their own data presence and print header.

#include "plotting/spectrum/spectrum_view.h"

class CInterferogram;

class CInterferogramView : public CSpectrumView {
    Q_OBJECT
public:
    static constexpr const char* kNoTruncationText = "Truncation of interferograms is not supported";

    using CSpectrumView::CSpectrumView;

    double GetY(int index, int curve) override;
    CCurveSamples GetCurveSamples(int) override { return {nullptr, m_samples}; }
    bool ShowsRawScans() const override { return true; }
    double GetX(int index) override { return index + 1; }
    QString FormatXLabel(int index, int width) override;
    int XToIndex(double x) override { return static_cast<int>(x) - 1; }
    QString GetYAxisTitle() override { return "Signal (volts)"; }
    QString GetXAxisTitle() override { return "Sample Index"; }
    QString GetGraphTitle() override { return "Signal Interferogram"; }
    int DrawPageHeader(QPainter& painter, unsigned lines, bool withFrameNumber) override;
    CSpectrum* GetSpectrum(int curve) override;
    bool HasData() override;

    QString GetDataName() override { return "Signal Interferogram"; }
    void SelectCurveData(int curve) override;
    // The header's scan size, but never more samples than the collection buffer holds.
    int GetPointCount(int curve) override;
    void OnTruncate() override;

protected:
    virtual CInterferogram* GetInterferogram();
    // The file line of the printed block: the source file here, the background file below.
    virtual unsigned GetPrintedFileLine() const { return SourceFileLine; }

    const float* m_samples = nullptr;
};

class CInterferogramBackView : public CInterferogramView {
    Q_OBJECT
public:
    using CInterferogramView::CInterferogramView;

    QString GetGraphTitle() override { return "Background Interferogram"; }
    QString GetDataName() override { return "Background Interferogram"; }
    bool ShowsRawScans() const override { return false; }

protected:
    CInterferogram* GetInterferogram() override;
    unsigned GetPrintedFileLine() const override { return BackgroundFileLine; }
};
