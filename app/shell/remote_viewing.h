#pragma once
// Remote viewing in the main window: the refresh timer (65) that re-reads every followed
// station, opening a station's remote access definition file (File Open, the recent list, the
// command line) and the recent list of those files, the Remote Viewing options, the follower
// installed in the data documents, and the station's own definition file written on the
// documents' occasions.

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMainFrame;
class CRecentRemoteFileList;
class CRemoteDocumentOpener;
class CRemoteViewCollection;
class CStation;
class IRemoteViewingHost;
class QAction;
class QMenu;
class QTimer;
struct CBeamBlockData;
struct CServiceSeams;

class CRemoteViewing : public QObject {
public:
    CRemoteViewing(CMainFrame& frame, CServiceSeams& seams, CStation& station, CRemoteViewCollection& remoteViews);
    ~CRemoteViewing() override;

    // The timer, the opener and the recent list, the follower and the station file's sources;
    // Destroy takes the follower and the sources out again.
    void CreateRemoteViewing();
    void DestroyRemoteViewing();
    // The File menu's recent definition files, rebuilt each time it opens.
    void FillRecentRemoteMenu(QMenu* file);

    void StartRemoteUpdateTimer();
    bool IsRemoteUpdateTimerArmed() const { return m_nRemoteUpdateTimer != 0; }
    // The refresh timer's tick: every followed station once.
    void OnRemoteUpdateTimer();
    // The number of documents opened.
    int OpenRemoteAccessDefinitionFile(const std::string& path);
    void OnOptionsRemoteViewing();
    CRemoteDocumentOpener& GetRemoteDocumentOpener() { return *m_remoteOpener; }
    const CRecentRemoteFileList& GetRecentRemoteFiles() const { return *m_recentRemoteFiles; }

    // What the windows of other parts give remote viewing (each may stay empty): the
    // beam-block window's entries of followed documents and its lookup for the station's own
    // records, the hardware states window's refresh and its button layout.
    std::function<void(const std::string&, int64_t, float, float, const std::string&)> m_setRemoteBeamBlock;
    std::function<void(const std::string&)> m_removeRemoteBeamBlock;
    std::function<bool(const std::string&, CBeamBlockData&)> m_lookupBeamBlock;
    std::function<void()> m_updateHardwareStates;
    std::function<void(int)> m_setHardwareButtonLayout;

private:
    CMainFrame& m_frame;
    CServiceSeams& m_seams;
    CStation* m_station;
    CRemoteViewCollection& m_remoteViews;
    QTimer* m_remoteUpdateTimer = nullptr;
    int m_nRemoteUpdateTimer = 0;
    std::unique_ptr<IRemoteViewingHost> m_remoteViewingHost;
    std::unique_ptr<CRemoteDocumentOpener> m_remoteOpener;
    std::unique_ptr<CRecentRemoteFileList> m_recentRemoteFiles;
    std::vector<QAction*> m_recentRemoteActions;
};
