#pragma once
// The main window's answers to what the data documents ask that needs a window (the station
// hands this host to its documents): posted and sent commands, the document's windows, closing a document, the menus,
// the disk-full and warning windows, sounds, the beam-block window, the views of the collecting
// document brought to the top, and the macro language's and the application's record of a
// user's Stop.

#include "app/document/document_host.h"

#include <memory>

class CMainFrame;
struct CServiceSeams;

class CMainFrameDocumentHost : public IDocumentWindowHost {
public:
    CMainFrameDocumentHost(CMainFrame& frame, CServiceSeams& seams) : m_frame(frame), m_seams(seams) {}

    void PostCommand(unsigned id) override;
    void SendCommand(IDataViewDocument& document, unsigned id) override;
    void CloseDocumentWindows(IDataViewDocument& document, const std::string& windowName) override;
    void ShowDocumentWindow(IDataViewDocument& document, unsigned commandId) override;
    bool PromptForSaveAsPath(IDataViewDocument& document, std::string& path) override;
    void CloseDocument(IDataViewDocument& document) override;
    bool CloseAfterFrame(IDataViewDocument& document) override;
    IDocumentDialogs& DocumentDialogs() override;
    SLongWorkDisplay LongWork() const override;
    const CProgressDisplay* ProgressDisplay() const override;
    DiskSpaceQuery DiskSpace() const override;
    SNetworkShares NetworkShares() const override;
    const CUserEditors* AlgorithmEditors() const override;
    CMemoryPool* MemoryPool() const override;
    const CSelectedTimeZone* TimeZone() const override;
    bool IsMenuOpen() const override;
    void RunIdlePass() override;
    void RunStateChanged() override;
    void BringViewFramesToTop(IDataViewDocument& document) override;
    void UpdateViewFrameTitles(IDataViewDocument& document) override;
    std::string FormatViewTitle(const std::string& fileName, const std::string& locationName) const override;
    double GetDetectionMagnitude() const override;
    int SetDriveState(const std::string& path, uint64_t freeBytes, uint64_t lowThreshold,
                      uint64_t fullThreshold) override;
    void ClearDriveFullWindow() override;
    bool IsSoundEnabled(const std::string& event) const override;
    void PlaySoundEvent(const std::string& event) override;
    void RefreshDetectedChemicals() override;
    void RefreshSaturationWarning() override;
    void ClearBeamBlock(const std::string& documentPath) override;
    void SetLastUserStopTime(int64_t seconds) override;
    void ForgetDocument(IDataViewDocument& document) override;

private:
    CMainFrame& m_frame;
    CServiceSeams& m_seams;
    // An update of the command states is queued (shared with the queued call, which may
    // outlive this host).
    std::shared_ptr<bool> m_commandUpdatePending = std::make_shared<bool>(false);
};
