#pragma once
// The plot of one spectrum of a data document: its points over its wavenumbers. The view
// decides whether the document has data for the frame on display (else it draws a notice),
// keeps the user's window while frames of enough points follow, can scale vertically on each
// new frame, and truncates the displayed spectrum to a wavenumber range. The five derived views
// differ only in the spectrum they show and their texts.

#include "plotting/graph/line_graphics.h"

#include <QString>

#include <functional>
#include <memory>

class IDataViewDocument;
class QDialog;

class CSpectrumView : public CLineGraphics {
    Q_OBJECT
public:
    static constexpr const char* kOptionsSection = "GlobalSpectrumViewOptions";
    static constexpr const char* kAutoScaleKey = "AutoScaleOnFrameChange";
    static constexpr const char* kMultipleSpectraText =
        "This operation is not allowed on multiple spectrum files. Use the operations under the Tools pull down "
        "menu instead.";

    explicit CSpectrumView(QWidget* parent = nullptr);

    // --- CLineGraphics ------------------------------------------------------------------------
    void DrawContents(QPainter& painter) override;
    double GetY(int index, int curve) override;
    CCurveSamples GetCurveSamples(int) override { return {m_data, nullptr}; }
    double GetX(int index) override;
    QString FormatXLabel(int index, int width) override;
    int XToIndex(double x) override;
    QString GetYAxisTitle() override { return ""; }
    QString GetXAxisTitle() override { return "Wavenumber"; }
    QString GetGraphTitle() override { return " "; }
    CSpectrum* GetSpectrum(int curve) override { return nullptr; }
    bool AskZoomCoordinates(double* start, double* end) override;
    bool HasData() override;

    // --- what derived views supply ------------------------------------------------------------
    virtual QString GetDataName() { return ""; }
    virtual void SelectCurveData(int curve);
    virtual int GetPointCount(int curve);

    // The notice drawn instead of the plot.
    QString GetNoDataText() { return "No " + GetDataName() + " Data Available"; }
    // The window over all points, unzoomed.
    void ResetWindow();
    int GetLastFrameSeen() const { return m_lastFrameSeen; }

    // The shared option of every spectrum view (read from the profile by each construction).
    static bool IsAutoScaleOnFrameChange() { return s_autoScaleOnFrameChange; }
    void OnAutoScaleOnFrameChange();
    virtual void OnTruncate();

    bool HandleCommand(int id, ECommandSource source = ECommandSource::Menu) override;
    bool UpdateCommandUi(int id, CCommandUi& ui) override;
    // A raw scan changes only the signal interferogram in collection: the other views keep
    // their drawn plot through it.
    void OnUpdate(IDocumentObserver* sender, EUpdateHint hint) override;
    virtual bool ShowsRawScans() const { return false; }

    // How this view's dialogs (zoom coordinates, truncate) are run: QDialog::exec unless its
    // owner sets another (tests); the result is the dialog's. An empty runner restores exec.
    using DialogRunner = std::function<int(QDialog& dialog)>;
    void SetDialogRunner(DialogRunner runner) { m_dialogRunner = std::move(runner); }
    int RunDialog(QDialog& dialog);

protected:
    IDataViewDocument* DataDocument() const;
    // The main frame's "RemoteUpdateOfResultsOnly" in force for a remote kind-2 document.
    bool IsRemoteResultsOnly() const;

    const double* m_data = nullptr;

private:
    int m_lastFrameSeen = 0;
    // The frame whose values a window chosen in X was last fitted to.
    int m_lastFrameFitted = 0;
    DialogRunner m_dialogRunner;
    static bool s_autoScaleOnFrameChange;
};

class CAbsorbanceSpectrumView : public CSpectrumView {
    Q_OBJECT
public:
    using CSpectrumView::CSpectrumView;
    CSpectrum* GetSpectrum(int curve) override;
    QString GetYAxisTitle() override { return "Absorbance"; }
    QString GetGraphTitle() override { return "Absorbance"; }
    QString GetDataName() override { return "Absorbance"; }
};

class CTransmittanceSpectrumView : public CSpectrumView {
    Q_OBJECT
public:
    using CSpectrumView::CSpectrumView;
    CSpectrum* GetSpectrum(int curve) override;
    QString GetYAxisTitle() override { return "Transmittance(%)"; }
    QString GetDataName() override { return "Transmittance"; }
};

class CSingleBeamSpectrumView : public CSpectrumView {
    Q_OBJECT
public:
    using CSpectrumView::CSpectrumView;
    CSpectrum* GetSpectrum(int curve) override;
    QString GetYAxisTitle() override { return "Signal Level"; }
    QString GetDataName() override { return "Signal Single Beam"; }
};

class CSingleBeamBackSpectrumView : public CSingleBeamSpectrumView {
    Q_OBJECT
public:
    using CSingleBeamSpectrumView::CSingleBeamSpectrumView;
    CSpectrum* GetSpectrum(int curve) override;
    QString GetDataName() override { return "Background Single Beam"; }
};

class CArbitrarySpectrumView : public CSpectrumView {
    Q_OBJECT
public:
    using CSpectrumView::CSpectrumView;
    CSpectrum* GetSpectrum(int curve) override;
    QString GetYAxisTitle() override { return "Signal Level"; }
    QString GetDataName() override { return "Arbitrary Spectrum"; }
};
