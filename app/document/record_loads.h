#pragma once
// The loads of a data document over the stored records of its results file (histories,
// summaries, averages): the progress bar of the loop, how many records the file holds whole,
// the guard that keeps the window alive and lets the load be cancelled, and what is said when
// a load ends early.

#include "app/document/processing_scope.h"
#include "core/util/progress_display.h"
#include "platform/long_work.h"
#include "platform/stop_request.h"
#include "platform/status_reporting.h"
#include "platform/user_interaction.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

class CKavFile;
class CResultHdr;
class CResults;

// The progress window over the display's tool bar for a loop of n frames (the step is 100 / n);
// display: the document's window host's (null: none is shown).
class CLoopProgress {
public:
    CLoopProgress(const CProgressDisplay* display, const std::string& caption, int frames)
        : m_display(display), m_step(100.0f / static_cast<float>(std::max(frames, 1)))
    {
        if (IProgressToolBar* bar = ToolBar())
            m_started = bar->StartProgress(caption, 100, kBarColor, 0x00FFFFFF);
    }
    ~CLoopProgress()
    {
        if (m_started)
            if (IProgressToolBar* bar = ToolBar())
                bar->EndProgress();
    }
    void Advance()
    {
        if (m_started)
            if (IProgressToolBar* bar = ToolBar())
                bar->OffsetProgress(m_step);
    }

private:
    IProgressToolBar* ToolBar() const { return m_display ? m_display->ToolBar() : nullptr; }

    static constexpr ProgressColor kBarColor = 0x00FF8000;
    const CProgressDisplay* m_display;
    float m_step;
    bool m_started = false;
};

// The count a loop over the stored records runs to; a shortfall is said once (one log line, one box).
int RecordsToLoad(CKavFile& file, const CResultHdr& header, const CResults* results);

// A load over the stored records: the window keeps being painted and takes a close or a
// termination signal (events are let through every 100 ms), and the load ends between two
// records once the program is asked to end or the work is cancelled (the main window closing,
// or the Cancel of the progress box a long load shows). While it runs the document counts as
// processing, so a close of the main window waits for it to return. display: how the long load
// is shown (the document's window host's).
class CLoadGuard {
public:
    CLoadGuard(CProcessingScope processing, const SLongWorkDisplay& display, const std::string& caption, int records)
        : m_work(display, caption, records, "records"), m_processing(std::move(processing))
    {
        ClearLongWorkCancel();
    }
    CLoadGuard(const CLoadGuard&) = delete;
    CLoadGuard& operator=(const CLoadGuard&) = delete;

    // done: the records read so far.
    bool KeepLoading(int done)
    {
        const auto now = std::chrono::steady_clock::now();
        if (now - m_lastPump >= std::chrono::milliseconds(100)) {
            m_lastPump = now;
            UserInteraction().PumpMessages();
        }
        m_ended = !m_work.Continue(done);
        return !m_ended;
    }
    // The load ended before its last record (cancelled, or the program ending).
    bool Ended() const { return m_ended; }

private:
    CLongWork m_work;
    // Declared after the work: the document stops counting as processing before the work's
    // display goes.
    CProcessingScope m_processing;
    std::chrono::steady_clock::time_point m_lastPump{};  // the first check lets events through
    bool m_ended = false;
};

// Said once when a load ended early. A history or a summary drops what was read, so that
// nothing shows part of the run as if it were all of it, and the next request loads it again.
void SayLoadEnded(const std::string& what, const std::string& path, int read, int count,
                  const char* kept = "nothing of it is kept");
