#pragma once
// A page for drawing tests: a paint device that draws like a white image of its size and keeps
// every text drawn on it with the font the painter really used and its baseline, so that a
// test takes its expectations from that font (QFontMetrics (font, &page)), never from a
// family name of its own.

#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPointF>
#include <QString>

#include <memory>
#include <vector>

struct CDrawnText {
    QString text;
    QFont font;      // as the painter resolved it for the page
    QPointF origin;  // left end of the baseline, in page coordinates
};

class CRecordingPage : public QPaintDevice {
public:
    CRecordingPage(int width, int height);
    ~CRecordingPage() override;

    QPaintEngine* paintEngine() const override;

    // What has been drawn (valid once the painter has ended).
    const QImage& Image() const { return m_image; }
    const std::vector<CDrawnText>& Texts() const { return m_texts; }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class CEngine;
    QImage m_image;
    std::vector<CDrawnText> m_texts;
    std::unique_ptr<CEngine> m_engine;
};
