#pragma once
// The swatch of the colour chosen for a display element: a frame filled with one colour.

#include <QColor>
#include <QWidget>

class CDisplayElementColorView : public QWidget {
    Q_OBJECT
public:
    explicit CDisplayElementColorView(QWidget* parent = nullptr);
    void SetColor(const QColor& color) { m_color = color; }
    QColor GetColor() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};
