#pragma once
// The status panel at the left of the main window: the current frame's alarm, frame and file,
// data quality, gain, FTIR setup, site and weather in short lines. CStatusView shows the signal
// collection, CStatusBackView the background collection.

#include "views/status/status_lines.h"
#include "views/status/status_view_sources.h"

#include "plotting/text/concentration_units_font_scroll_view.h"

#include <functional>
#include <map>
#include <set>
#include <optional>
#include <vector>

class IDataViewDocument;

// One item of the panel as the last update left it: the panel is composed when the document
// reports a change and painted from that composition, so that every paint shows one frame.
struct CStatusPanelItem {
    enum EKind { kHeading, kLine, kAlarm, kDataBox, kSeparator };
    EKind kind = kLine;
    QString text;
    // The weather lines in English units (the view's weather units choose at paint).
    QString englishText;
    // The alarm word, in its colour (none: the text colour); the data box's fill.
    QString value;
    std::optional<COLORREF> colour;
    // The alarm word's own colour on that fill.
    COLORREF valueColour = 0;
    // Values that the collection of the next frame changes before the frame is done.
    bool frameBound = false;

    // Whether the item draws the same as another (its place aside).
    bool DrawsAs(const CStatusPanelItem& other) const
    {
        return kind == other.kind && text == other.text && englishText == other.englishText &&
               value == other.value && colour == other.colour && valueColour == other.valueColour;
    }
};

struct CStatusPanel {
    bool composed = false;
    bool hasSpectrum = false;
    // The document's frame counter when the panel's frame values were taken.
    int frameCounter = 0;
    std::vector<CStatusPanelItem> items;
};

class CStatusView : public CConcentrationUnitsFontScrollView {
    Q_OBJECT
public:
    static constexpr const char* kStatusViewName = "Status";

    // What the panel reads beyond its document (status_view_sources.h), from whoever makes the
    // view; it must outlive the view. Without any, nothing of it is known.
    void SetSources(const CStatusViewSources* sources) { m_sources = sources; }

    explicit CStatusView(QWidget* parent = nullptr);

    virtual bool IsSignalStatus() const { return true; }
    bool IsArrangeable() const override { return false; }

    // The left fifth of the MDI client area, full height.
    static QRect PanelGeometry(const QRect& mdiClient);
    void PlaceInMainFrame();

    // " (Hw: %.1f)" for the gain; empty once the server failed to tell.
    QString GetHardwareGainText(int gain);
    bool IsHardwareGainUnavailable() const { return m_hardwareGainUnavailable; }

    void OnInitialUpdate() override;
    // A larger font widens the panel (its frame) until its lines show whole, up to half the
    // MDI client area.
    void OnFontChanged() override;
    void DrawView(QPainter& painter) override;
    int DrawPageHeader(QPainter& painter, CPrintInfo& info) override;
    // The panel is composed again on the document's notices, except those that bring no value
    // of a finished frame (a raw scan, the run's state after each step, the histories).
    void OnUpdate(IDocumentObserver* sender, EUpdateHint hint) override;
    bool IsConcernedBy(EUpdateHint hint) const override;
    // The run's state reports a move to another stored frame.
    bool IsStoredFrameMove(EUpdateHint hint) const;
    void RefreshView() override;

    const CStatusPanel& GetPanel() const { return m_panel; }

private:
    // The panel from the document now. A live document counts the frame it collects before the
    // frame is done: until a processed frame is reported, the values that collection changes
    // (and the frame number) stay those of the last finished frame.
    void ComposePanel(bool frameDone);
    CStatusPanel ReadPanel();
    // Asks for a paint of the items that draw otherwise than before, or of the whole panel
    // when the lines moved or what they are drawn with changed.
    void RepaintChanges(const CStatusPanel& before);
    // What every item was drawn with at the last paint of the screen.
    struct CPaintedWith {
        bool english = false;
        QFont font;
        QColor text, background;
        int dpiY = 0;
        int width = 0;
        bool operator==(const CPaintedWith&) const = default;
    };
    CPaintedWith PaintedWithNow() const;

    CStatusPanel m_panel;
    // Where each item of the panel stood at the last paint of the screen (contents
    // coordinates), and with what; none until a paint.
    std::vector<QRect> m_itemPlaces;
    std::optional<CPaintedWith> m_paintedWith;
    const CStatusViewSources* m_sources = nullptr;
    bool m_hardwareGainUnavailable = false;
    // The server's answer per gain setting, asked once.
    std::map<int, double> m_hardwareGains;
    // The settings whose answer is on the way: the panel shows them without the suffix until
    // its next composition after the answer.
    std::set<int> m_hardwareGainsAsked;
    void AskHardwareGain(int gain);
    void TakeHardwareGain(int gain, std::optional<double> value);
};

class CStatusBackView : public CStatusView {
    Q_OBJECT
public:
    using CStatusView::CStatusView;
    bool IsSignalStatus() const override { return false; }
};
