#pragma once
// The red "Beam Block" window over the main window: one block of lines per document whose
// FTIR beam is blocked (document, start of the block, the last blocked amplitude and the
// threshold, and the node of a followed remote station), shown without activation while it
// holds an entry and hidden when the last one is cleared. It is dragged by any point.

#include "devices/diagnostics/beam_block.h"
#include "devices/diagnostics/ui/diagnostic_text.h"
#include "plotting/text/scroll_window.h"

#include <QFont>
#include <QPoint>

#include <functional>
#include <string>
#include <vector>

class CBeamBlockWindow : public CScrollWindow {
    Q_OBJECT
public:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 150;

    CBeamBlockWindow();
    ~CBeamBlockWindow() override;

    // A hidden child of the owner, 500 x 150, centred on it.
    bool Create(QWidget* owner);

    // Stores the entry, shows the window when hidden and repaints it.
    void SetEntry(const std::string& documentPath, int64_t startTime, float amplitude, float threshold,
                  const std::string& nodeName);
    // SetEntry with the start of the path's existing entry, or now.
    void ReportBeamBlock(const std::string& documentPath, float amplitude, float threshold,
                         const std::string& nodeName);
    // Removes the entry: hides the window when none is left and repaints; false (nothing
    // hidden or repainted) when the path had no entry.
    bool ClearEntry(const std::string& documentPath);
    const CBeamBlockCollection& GetCollection() const { return m_collection; }

    // The clock (seconds since 1970), the document title of a path and the computer name of a
    // followed station's node (empty when the node is no known remote station). The main
    // frame installs them; tests their own.
    void SetClock(std::function<int64_t()> clock) { m_clock = std::move(clock); }
    void SetDocumentTitle(std::function<std::string(const std::string& path)> title) { m_title = std::move(title); }
    void SetNodeLookup(std::function<std::string(const std::string& node)> lookup) { m_node = std::move(lookup); }

    // "1 FTIR beam is blocked" for fewer than 2 entries, else "%d FTIR beams are blocked".
    static QString TitleText(int entries);
    const std::vector<CDiagnosticText>& GetDrawnText() const { return m_drawn; }
    int GetPaintCount() const { return m_paints; }
    void OnDraw(QPainter& painter) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Line {
        QString label;
        QString value;
    };
    std::vector<std::vector<Line>> EntryLines() const;

    QWidget* m_owner = nullptr;
    QFont m_font;
    CBeamBlockCollection m_collection;
    std::function<int64_t()> m_clock;
    std::function<std::string(const std::string&)> m_title;
    std::function<std::string(const std::string&)> m_node;
    std::vector<CDiagnosticText> m_drawn;
    int m_paints = 0;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
