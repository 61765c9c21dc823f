#pragma once
// A small floating window with a caption bar (title and close button) over two columns of text,
// labels left and values right. Shown without activation, dragged by any point outside its
// close button, and, when persisting, keeping its position and visibility in the per-user
// profile section "<title> Data Tip Window" ("XPosition", "YPosition", "Visible").

#include "plotting/widgets/color_ref.h"
#include "platform/screen_pace.h"

#include <QFont>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <string>

class CDataTipWindow : public QWidget {
    Q_OBJECT
public:
    CDataTipWindow();
    ~CDataTipWindow() override;

    virtual bool IsDoubleBuffered() const { return m_doubleBuffered; }
    // False without an owner, or when persisting with an empty title.
    virtual bool Create(QWidget* owner, const QString& title, bool persist, bool fit,
                        COLORREF textColor, COLORREF backgroundColor);
    // Shows (or resizes) the window with the texts; lines separated by '\n'.
    virtual void Show(int x, int y, const QString& labels, const QString& values);
    // Hides the window, keeping its position when persisting; byUser also clears "Visible".
    virtual void Hide(bool byUser);

    std::string GetProfileSection() const;
    static std::string GetProfileSection(const QString& title);
    int GetVisibleSetting() const;
    static int GetVisibleSetting(const QString& title);

    QRect GetCloseButtonRect() const { return m_closeButton; }
    int GetCaptionHeight() const { return m_captionHeight; }
    bool IsPlaced() const { return m_placed; }
    bool IsCloseButtonPressed() const { return m_closePressed; }
    const QString& GetTitle() const { return m_title; }

    // Where a window of the wanted rectangle goes on a screen: unchanged when it overlaps the
    // screen by at least 4 pixels both ways, else the screen's top-right corner.
    static QPoint FitOnScreen(const QRect& wanted, const QRect& screen, bool* moved = nullptr);

signals:
    // Sent to the owner when a visible tip is hidden.
    void Hidden();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Draw(QPainter& painter);
    QRect ClientRect() const;
    QRect CloseButtonRectFor(const QRect& client) const;
    void DrawCloseButton(QPainter& painter, const QRect& r, bool pressed);
    QSize TextSize(const QString& text) const;
    // A text's size, measured again only when the text differs from the one last measured:
    // devices show their tips several times a frame, mostly with the texts already shown.
    struct SMeasured {
        QString text;
        QSize size;
        bool known = false;
    };
    QSize MeasuredSize(const QString& text, SMeasured& measured) const;
    bool OwnerWindowMinimized() const;

    QPointer<QWidget> m_owner;
    int m_captionHeight = 0;
    QString m_title;
    QRect m_closeButton;
    QFont m_font;
    QString m_labels;
    QString m_values;
    SMeasured m_labelsMeasured;
    SMeasured m_valuesMeasured;
    // The texts changed since the window last asked for a paint of them.
    bool m_textsChanged = true;
    COLORREF m_textColor = 0;
    COLORREF m_backgroundColor = 0;
    int m_margin = 2;
    bool m_closePressed = false;
    bool m_closeCaptured = false;
    bool m_placed = false;
    CScreenPace m_repaintPace;
    bool m_applicationActive = true;
    bool m_fit = true;
    bool m_persist = false;
    bool m_doubleBuffered = true;
    bool m_created = false;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
