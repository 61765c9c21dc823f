#pragma once
// A callback that also shows a percentage on its display's progress tool bar, with nested
// phases, so that a computation of several phases reports each as a share of the whole:
//
//     CToolBarProgressMeterCallback progress(display);
//     progress.BeginProgress("Validating SLS:", color);
//     progress.BeginPhase(50);  ... progress.Progress(i, n) ...  progress.EndPhase();
//     progress.EndProgress();

#include "core/util/callback.h"
#include "core/util/progress_meter_controller.h"

#include <memory>
#include <string>

class CToolBarProgressMeterCallback : public CCallback {
public:
    // display: where the bar is shown and whose pump the calls go through (null: nowhere, none).
    explicit CToolBarProgressMeterCallback(const CProgressDisplay* display = nullptr, TickSource ticks = {})
        : CCallback(display, std::move(ticks))
    {
    }
    // Deletes the display controller without completing the bar.
    ~CToolBarProgressMeterCallback() override = default;

    // Keeps the caption, restarts the interval, clears the cancel flag and starts a new
    // display (maximum 100) in place of any earlier one. True when the controller exists.
    bool BeginProgress(const std::string& caption, ProgressColor color);
    // Completes the bar and forgets the display.
    void EndProgress();
    void BeginPhase(float percent) override;
    void EndPhase() override;
    // Sets the bar to done / total of the current range (unless total is 0), then does what
    // CCallback::Progress does.
    bool Progress(uint32_t done, uint32_t total) override;

    const std::string& GetCaption() const { return m_caption; }
    CProgressMeterController* GetController() const { return m_controller.get(); }

private:
    std::string m_caption;
    std::unique_ptr<CProgressMeterController> m_controller;
};
