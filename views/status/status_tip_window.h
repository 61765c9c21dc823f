#pragma once
// A small bordered popup that shows one line, a label and a value, in its owner's colours next
// to the mouse. The owner creates it once, shows it at a point with new texts whenever needed
// and hides it with the window's own hide.

#include "plotting/widgets/color_ref.h"

#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>

class CStatusTipWindow : public QWidget {
    Q_OBJECT
public:
    CStatusTipWindow();
    ~CStatusTipWindow() override;

    // Keeps the owner and colours; the 8-point font is made by the first successful call only.
    virtual bool Create(QWidget* owner, COLORREF textColor, COLORREF backgroundColor);
    // Shows the tip with its lower left corner near the screen point (x, y).
    virtual void Show(int x, int y, const QString& label, const QString& value);

    // Width label + value + 1 + 4 margins, height the taller + 4 margins; left = min(x, screen
    // width - W), top = min(y - H, screen height - H).
    static QRect TipGeometry(int x, int y, const QSize& labelSize, const QSize& valueSize, int margin,
                             const QSize& screen);

    const QFont* GetFont() const { return m_font.get(); }
    const QString& GetLabel() const { return m_label; }
    const QString& GetValue() const { return m_value; }
    int GetMargin() const { return m_margin; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize Measure(const QString& text) const;

    QWidget* m_owner = nullptr;
    std::unique_ptr<QFont> m_font;
    QString m_label;
    QString m_value;
    COLORREF m_textColor = 0;
    COLORREF m_backgroundColor = 0;
    int m_margin = 1;
};
