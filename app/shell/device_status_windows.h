#pragma once
// The "Positioner" and "LN2 Status" windows of the current machine's devices: small floating
// windows made on first use. In a main window they stand in a strip kept free for them at the
// right of the document area (a dock without a title, shown while one of them is), so that
// they never cover a document window; over a plain owner they stack in the bottom-right corner
// of its area. They stay clear of each other and in their place when the window is resized or
// moved; between those a window the user dragged stays where it was put.

#include <QObject>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CDataTipWindow;
class CHardwareState;
class CLiquidNitrogenController;
class CPositioner;
class QDockWidget;
class QWidget;

class CDeviceStatusWindows : public QObject {
    Q_OBJECT
public:
    enum EWindow { kPositioner = 0, kLiquidNitrogen = 1 };

    // The windows belong to the owner; they are placed over the area widget (the document area).
    CDeviceStatusWindows(QWidget& owner, std::function<CHardwareState&()> machine, std::function<int64_t()> clock);
    ~CDeviceStatusWindows() override;
    void SetArea(QWidget* area);

    // Makes the window when missing and, when it is to be shown (always, or its "Visible"
    // setting is on), shows the device's texts in its place.
    void Refresh(EWindow which, bool always);
    CDataTipWindow* GetWindow(EWindow which) const { return m_windows[which]; }
    // Hides the shown windows, keeping their "Visible" setting (the program ends).
    void HideAll();
    // Stacks the shown windows in their strip (or the area's corner); the strip shows while
    // one of them does.
    void Place();
    // The strip kept for the windows (none over a plain owner).
    QWidget* GetStrip() const;

    // Where windows of the sizes go in a strip: from its top, one below the other, a margin apart.
    static std::vector<QRect> StackInStrip(const QRect& strip, const std::vector<QSize>& sizes, int margin);

    // Where windows of the sizes go in an area: bottom-right, the first lowest, each above the
    // one before, a margin apart; each kept inside the area as far as its size allows.
    static std::vector<QRect> StackInCorner(const QRect& area, const std::vector<QSize>& sizes, int margin);

    // The two windows' texts (labels and values, lines apart by '\n').
    static void GetPositionerStatusTexts(const CPositioner& positioner, std::string& labels, std::string& values);
    static void GetLiquidNitrogenStatusTexts(const CLiquidNitrogenController& ln2, int64_t now, std::string& labels,
                                             std::string& values);

signals:
    // The strip appeared, went or changed its width: the document area beside it changed.
    void StripResized();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect AreaRect() const;

    QWidget& m_owner;
    QWidget* m_area = nullptr;
    QDockWidget* m_strip = nullptr;
    QWidget* m_stripSpace = nullptr;
    std::function<CHardwareState&()> m_machine;
    std::function<int64_t()> m_clock;
    CDataTipWindow* m_windows[2] = {nullptr, nullptr};
};
