#pragma once
// The preview of the plot window colours on the display colour page: axes, axis labels and a
// cosine trace in the colours being chosen (elements 0 to 2 of the page's working copy).

#include "plotting/widgets/display_element_colors.h"

#include <QWidget>

#include <vector>

class CPlotWindowSample : public QWidget {
    Q_OBJECT
public:
    explicit CPlotWindowSample(QWidget* parent = nullptr);

    // The page's element array (not owned); until it is set only the frame is drawn.
    void SetElements(const std::vector<CDisplayElement>* elements) { m_elements = elements; }
    // The font of the axis labels.
    static QFont LabelFont();

    QSize sizeHint() const override { return QSize(150, 110); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const std::vector<CDisplayElement>* m_elements = nullptr;
};
