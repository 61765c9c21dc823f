#pragma once
// The document's event target in the program: the hidden "Timer" view, whose timers are Qt
// timers and whose "run now" is a queued call on the event loop.

#include "app/document/document_event_target.h"

#include <QObject>

#include <map>

class QTimer;

class CTimerView : public QObject, public CDocumentEventTarget {
    Q_OBJECT
public:
    explicit CTimerView(CDocumentHosts hosts, QObject* parent = nullptr);
    ~CTimerView() override;

    static constexpr const char* kViewName = "Timer";

protected:
    bool SetPlatformTimer(unsigned id, int periodMs) override;
    bool KillPlatformTimer(unsigned id) override;
    void PostCall(std::function<void()> call) override;

private:
    std::map<unsigned, QTimer*> m_timers;
};
