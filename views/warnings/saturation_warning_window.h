#pragma once
// The red panel over the document area that shows itself as soon as a collect-and-process
// document's current frame has a saturated chemical, sounds "SaturationDetected", lists the
// documents with their saturated chemicals and hides when none has one any more.

#include "views/warnings/warning_documents.h"
#include "views/warnings/warning_panel.h"

#include "plotting/text/scroll_window.h"

#include <QFont>

class CSaturationWarningWindow : public CScrollWindow {
    Q_OBJECT
public:
    static constexpr int kSaturationSoundEvent = 6;

    // The sources are its maker's and outlive the window.
    explicit CSaturationWarningWindow(const CWarningSources& sources);
    ~CSaturationWarningWindow() override;

    // Makes the window a hidden child of the main window.
    virtual bool Create(QWidget* parent);
    // Shows or hides the window by the documents; plays the sound when alert or when it was
    // hidden. True when the window is visible afterwards.
    bool Evaluate(bool alert);
    // Evaluate(true), then a repaint while visible.
    void Refresh();

    // Where the window goes over a parent whose rectangle (screen coordinates) is given.
    static QPoint PlaceInParent(const QRect& parentScreen, const QSize& size);
    // The qualifying documents with their saturated chemicals.
    static std::vector<CWarningDocument> QualifyingDocuments(const CWarningSources& sources);

    const std::vector<CWarningTextRecord>& GetDrawnText() const { return m_drawnText; }
    const QFont& GetTextFont() const { return m_font; }

    void OnDraw(QPainter& painter) override;
    // The colours and intro lines the window draws its panel with.
    CWarningPanelStyle PanelStyle() const;

private:
    const CWarningSources& m_sources;
    QWidget* m_parent = nullptr;
    int m_width = 520;
    int m_height = 200;
    QFont m_font;
    QColor m_textColor = Qt::black;
    QColor m_backgroundColor = QColor(255, 0, 0);
    std::vector<CWarningTextRecord> m_drawnText;
};
