#pragma once
// The band at the left of the main window that shows one button group per followed machine
// while two or more are followed: the machine's computer name over the short names of its
// connected devices, each on its indicator colour. The current machine's group is drawn
// pressed; clicking another group makes it the current machine; resting on a device shows its
// status tip. "HardwareStatesWindow"/"ButtonLayout" (per-user profile, default 1) puts the
// device names of a group one above the other (1) or side by side (0).

#include "plotting/text/scroll_window.h"

#include <QRect>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CHardwareState;
class CRemoteViewCollection;
class CStatusTipWindow;
struct CRemoteViewEntry;

// One machine's group as last drawn (content coordinates).
struct CHardwareStateButtonInformation {
    std::string key;
    bool current = false;
    QRect group;
    QRect buttons[3];
};

class CHardwareStatesWindow : public CScrollWindow {
    Q_OBJECT
public:
    static constexpr int kMaxGroups = 32;
    static constexpr const char* kSection = "HardwareStatesWindow";
    static constexpr const char* kLayoutKey = "ButtonLayout";

    // currentKey and setCurrentKey read and change the main frame's current machine.
    CHardwareStatesWindow(const CRemoteViewCollection& stations, std::function<std::string()> currentKey,
                          std::function<void(const std::string&)> setCurrentKey, QWidget* parent = nullptr);
    ~CHardwareStatesWindow() override;

    // Computes the width of both layouts.
    bool Create();
    int GetButtonLayout() const { return m_nButtonLayout; }
    // Stores and writes the layout and repaints.
    void SetButtonLayout(int layout);
    // Width the band takes in the current layout.
    int GetLayoutWidth() const { return m_nButtonLayout == 0 ? m_nWidthSideBySide : m_nWidthStacked; }
    // Hidden while fewer than two followed machines are attached; the result is whether the
    // band is to be shown.
    bool UpdateLayout();
    // Lays out again and repaints.
    void UpdateStates();

    void OnDraw(QPainter& painter) override;

    const std::vector<CHardwareStateButtonInformation>& GetButtonInformation() const { return m_buttons; }
    CStatusTipWindow* GetTipWindow() const { return m_tip.get(); }

signals:
    // The band wants to be shown or hidden.
    void VisibilityWanted(bool visible);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // A machine's group at (x, y); with draw, its device names are drawn. Returns the group.
    QRect DrawGroup(QPainter* painter, int x, int y, const std::string& label, const CHardwareState& state,
                    bool pressed, bool draw, QRect buttons[3]) const;
    int InchX(double inches) const;
    int InchY(double inches) const;
    void HideTip();

    const CRemoteViewCollection& m_stations;
    std::function<std::string()> m_currentKey;
    std::function<void(const std::string&)> m_setCurrentKey;
    int m_nButtonLayout = 1;
    int m_nWidthSideBySide = 0;
    int m_nWidthStacked = 0;
    std::vector<CHardwareStateButtonInformation> m_buttons;
    std::unique_ptr<CStatusTipWindow> m_tip;
    QRect m_tipButton;
    bool m_bTipShown = false;
};
