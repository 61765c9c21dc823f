#pragma once
// The "Positioner" and "LN2 Status" windows of the current machine's devices: small floating
// windows made on first use. In a main window they stack in the top-right corner of the
// document area, and the document windows' arrangements keep clear of that corner only; over a
// plain owner they stack in the bottom-right corner of its area. They stay clear of each other
// and in their place when the window is resized or moved; between those a window the user
// dragged stays where it was put.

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
    // Stacks the shown windows in the area's corner.
    void Place();
    // The corner of the document area the shown windows take, their margin included, in the
    // coordinates of the area's viewport (where the document windows are placed); empty when
    // none is shown or over a plain owner.
    QRect GetCorner() const { return m_corner; }

    // Where windows of the sizes go in an area: top-right, the first highest, each below the
    // one before, a margin apart and from the area's edges; each kept inside the area as far as
    // its size allows.
    static std::vector<QRect> StackInTopCorner(const QRect& area, const std::vector<QSize>& sizes, int margin);

    // Where windows of the sizes go in an area: bottom-right, the first lowest, each above the
    // one before, a margin apart; each kept inside the area as far as its size allows.
    static std::vector<QRect> StackInCorner(const QRect& area, const std::vector<QSize>& sizes, int margin);

    // The two windows' texts (labels and values, lines apart by '\n').
    static void GetPositionerStatusTexts(const CPositioner& positioner, std::string& labels, std::string& values);
    static void GetLiquidNitrogenStatusTexts(const CLiquidNitrogenController& ln2, int64_t now, std::string& labels,
                                             std::string& values);

signals:
    // The corner the windows take came, went or changed its size: the document windows make
    // room for it again.
    void CornerResized();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect AreaRect() const;
    QWidget* Viewport() const;

    QWidget& m_owner;
    QWidget* m_area = nullptr;
    // The windows stack in the top corner of a main window's document area.
    bool m_inMainWindow = false;
    QRect m_corner;
    std::function<CHardwareState&()> m_machine;
    std::function<int64_t()> m_clock;
    CDataTipWindow* m_windows[2] = {nullptr, nullptr};
};
