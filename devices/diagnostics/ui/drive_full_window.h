#pragma once
// The red "Disk Drive(s) Full" window over the main window: one line per drive that is LOW or
// FULL, shown (without activation) while it holds a drive and hidden when it holds none. Every
// LOW or FULL report plays its alert sound, also when the state did not change. The window is
// 330 x 100 unless its title and lines need more (a long mount point): then it grows to hold
// them, within its owner, always a tenth of the free room from the owner's top left.

#include "devices/diagnostics/drive_space.h"
#include "devices/diagnostics/ui/diagnostic_text.h"

#include <QFont>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class CDriveFullWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 330;
    static constexpr int kHeight = 100;
    static constexpr int kSoundDiskLow = 1;
    static constexpr int kSoundDiskFull = 2;
    static constexpr const char* kTitle = "Disk drive space warning";

    // diskSpace answers the free space of each line (none: the file system).
    explicit CDriveFullWindow(DiskSpaceQuery diskSpace = {});
    ~CDriveFullWindow() override;

    // A hidden child of the owner, 330 x 100, a tenth of the free room from its top left.
    bool Create(QWidget* owner);
    // The size that holds the title and the line of every drive (free space as it is now),
    // never below 330 x 100.
    QSize ContentSize() const;
    // Plays a sound event of the station's sound configuration (1 low, 2 full).
    void SetSoundPlayer(std::function<void(int event)> play) { m_playSound = std::move(play); }

    // States 1 and 2 store the drive's state, show the window and sound the alert; state 0
    // removes the drive (hiding the window when no drive is left); others change nothing.
    void SetDriveState(const std::string& path, int state);
    void RemoveAllDrives();
    void ClearAndHide();
    const CDriveStates& GetStates() const { return m_states; }

    // What the last paint drew, for tests and screenshots.
    const std::vector<CDiagnosticText>& GetDrawnText() const { return m_drawn; }
    void DrawContents(QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString LineText(const std::string& key) const;
    // Sizes and places the window for its content.
    void FitContent();

    QWidget* m_owner = nullptr;
    QFont m_font;
    CDriveStates m_states;
    DiskSpaceQuery m_diskSpace;
    std::function<void(int)> m_playSound;
    std::vector<CDiagnosticText> m_drawn;
};
