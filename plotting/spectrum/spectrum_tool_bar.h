#pragma once
// The auto-repeat tool bar: chosen buttons repeat their command while the left mouse button
// holds them (200 ms, then every 75 ms), and the ordinary click follows on release. The
// spectrum tool bar of every spectrum and interferogram frame is one: its buttons send the
// plot commands and the auto-scale command to the frame's view.

#include "plotting/frame/kav_view.h"

#include <QPixmap>
#include <QPointer>
#include <QToolBar>
#include <QVector>

#include <functional>
#include <memory>

class QAction;
class QTimer;

// The repeat timer of a tool bar. The program's runs on a QTimer; tests fire it themselves.
class IRepeatTimer {
public:
    virtual ~IRepeatTimer() = default;
    // (Re)starts the timer: fire is called once after ms milliseconds.
    virtual void Start(unsigned id, unsigned ms, std::function<void()> fire) = 0;
    virtual void Stop() = 0;
    virtual bool IsRunning() const = 0;
};

class CAutoRepeatToolBar : public QToolBar {
    Q_OBJECT
public:
    static constexpr unsigned kTimerId = 3;
    static constexpr unsigned kFirstDelay = 200;
    static constexpr unsigned kRepeatPeriod = 75;

    // Where the bar's commands go: the frame's view unless another receiver is set.
    using CommandReceiver = std::function<void(int id, ECommandSource source)>;

    explicit CAutoRepeatToolBar(QWidget* parent = nullptr);
    ~CAutoRepeatToolBar() override;

    // One flag per button index (separators included); 0: the button does not repeat. Until
    // this is called every button repeats.
    bool SetRepeatButtons(const unsigned* flags, int count);
    bool IsRepeatButton(int index) const;

    // A button with a command id and a program-drawn image; a separator.
    QAction* AddButton(int id, const QPixmap& image, const QString& prompt);
    void AddSeparator();
    // The command of the button at an index; 0 for a separator or an index out of range.
    int GetItemId(int index) const;
    int CommandToIndex(int id) const;
    int GetButtonCount() const;

    void SetCommandReceiver(CommandReceiver receiver) { m_receiver = std::move(receiver); }
    void SetRepeatTimer(std::unique_ptr<IRepeatTimer> timer);
    IRepeatTimer& GetRepeatTimer() { return *m_timer; }

    // Brings the enabled and checked states of the buttons up to the view's, and keeps them so
    // while the view lives (it tells after each repaint).
    void UpdateButtons(CKavView* view);

    bool IsHeld() const { return m_held; }
    int GetPressedButton() const { return m_pressed; }

    // The left button at a point of the bar (the buttons' own presses come here too).
    void OnLButtonDown(const QPoint& point);
    void OnLButtonUp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void OnTimer();
    void SendCommand(int id, ECommandSource source);
    int IndexAt(const QPoint& point) const;

    bool m_held = false;
    int m_pressed = -1;
    unsigned m_firstDelay = kFirstDelay;
    unsigned m_repeatPeriod = kRepeatPeriod;
    QVector<uint16_t> m_repeatFlags;
    bool m_repeatFlagsSet = false;
    std::unique_ptr<IRepeatTimer> m_timer;
    CommandReceiver m_receiver;
    QPointer<CKavView> m_followed;
    QMetaObject::Connection m_following;
};

class CSpectrumToolBar : public CAutoRepeatToolBar {
    Q_OBJECT
public:
    static constexpr int kSlotCount = 20;
    static constexpr int kButtonSize = 19;
    static constexpr int kImageWidth = 12;
    static constexpr int kImageHeight = 11;

    explicit CSpectrumToolBar(QWidget* parent = nullptr);

    // The command of each slot (0 for a separator) and whether it repeats.
    static const int kSlotCommands[kSlotCount];
    static const unsigned kSlotRepeats[kSlotCount];
    // The image of a command's button.
    static QPixmap MakeImage(int id);
};

// The eight view names whose frames carry the spectrum tool bar.
const QStringList& SpectrumToolBarViewNames();
// Registers the spectrum tool bar's maker with the frames of those names (once).
void RegisterSpectrumToolBar();
