#pragma once
// The preview of the text window colours on the display colour page: a sample text in the
// text colour (element 4) on the text background (element 3) of the page's working copy.

#include "plotting/widgets/display_element_colors.h"

#include <QWidget>

#include <vector>

class CTextWindowSample : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kText = "Text window text";

    explicit CTextWindowSample(QWidget* parent = nullptr);

    // The page's element array (not owned); until it is set only the frame is drawn.
    void SetElements(const std::vector<CDisplayElement>* elements) { m_elements = elements; }

    QSize sizeHint() const override { return QSize(150, 40); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const std::vector<CDisplayElement>* m_elements = nullptr;
};
