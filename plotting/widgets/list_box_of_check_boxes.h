#pragma once
// A list whose every item carries a check box; a click on the box toggles the item and
// signals its index. States are kept by item index; an index never set reads unchecked.

#include <QImage>
#include <QListWidget>

#include <map>

class QPainter;

class CListBoxOfCheckBoxes : public QListWidget {
    Q_OBJECT
public:
    explicit CListBoxOfCheckBoxes(QWidget* parent = nullptr);

    // The stored state of the item, 0 when none is stored.
    virtual int GetCheck(int index) const;
    // Stores the state (no repaint).
    void SetCheck(int index, int state);

    // The box images: white is transparent in the checked one, red in the unchecked one.
    const QImage& CheckBitmap() const { return m_checkBitmap; }
    const QImage& NoCheckBitmap() const { return m_noCheckBitmap; }
    static QImage MakeCheckBitmap();
    static QImage MakeNoCheckBitmap();
    static constexpr QRgb kCheckTransparent = 0xFFFFFFFF;   // white
    static constexpr QRgb kNoCheckTransparent = 0xFFFF0000; // red

    // Draws the image at (x, y) leaving every pixel of the transparent colour showing what is
    // beneath.
    static void DrawBitmap(QPainter& painter, const QImage& bitmap, int x, int y, QRgb transparent);

    // The height of every row: the larger of the font's height and the box's.
    int RowHeight() const;

signals:
    // A click toggled the box of the item.
    void CheckToggled(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage m_checkBitmap;
    QImage m_noCheckBitmap;
    std::map<int, int> m_checks;
};
