#pragma once
// Long work of the user interface that the user may end: loading a document's history, opening
// a station's definition file. Once the work has run a while (0.5 s) or counts many steps, a
// box shows its progress with a Cancel button; without a box (headless, unattended) one status
// log line says what runs instead. The work asks Continue between two steps and ends when the
// user cancelled, the program was asked to end (SIGTERM) or long work was cancelled (the main
// window closing).
//
//     CLongWork work(display, "Loading the history of " + path, records, "records");
//     for (int i = 1; i <= records && work.Continue(i - 1); ++i) ...
//     if (work.WasCancelled()) ... say once what was kept

#include <chrono>
#include <string>

// A box that leaves the other windows usable (the work pumps every event and guards itself), or
// one that blocks them while the work cannot take a second request.
enum class ELongWorkBox { Modeless, Modal };

// The progress box; the program's is made in app/main, tests make their own.
class ILongWorkBox {
public:
    virtual ~ILongWorkBox() = default;
    // Shows the box with the caption, for total steps.
    virtual void Open(const std::string& caption, int total, ELongWorkBox kind) = 0;
    // Shows the steps done and lets events through (not the program's termination signals,
    // which the work sees as a stop request).
    virtual void Show(int done) = 0;
    // The user pressed Cancel (seen once events were let through).
    virtual bool WasCancelled() const = 0;
    virtual void Close() = 0;
};

// When work counts as long: after delay, or at once when it has at least steps steps.
struct SLongWorkThresholds {
    std::chrono::milliseconds delay{500};
    int steps = 20000;
};

// How long work is shown: the box (none: headless, one status log line instead), which the
// giver keeps alive, and when work counts as long. The program makes its box once, at start,
// and hands this down to whoever starts long work.
struct SLongWorkDisplay {
    ILongWorkBox* box = nullptr;
    SLongWorkThresholds thresholds;
};

class CLongWork {
public:
    // unit names the steps in the headless log line ("<caption>: 120000 records"). The
    // display is copied: the work keeps its box and thresholds for its whole run.
    CLongWork(const SLongWorkDisplay& display, std::string caption, int total, std::string unit,
              ELongWorkBox kind = ELongWorkBox::Modeless);
    ~CLongWork();
    CLongWork(const CLongWork&) = delete;
    CLongWork& operator=(const CLongWork&) = delete;

    // Called between steps with the steps done: shows the box (or writes the log line) once the
    // work is long; false when the work is to end.
    bool Continue(int done);
    // The user cancelled it (not the program ending).
    bool WasCancelled() const { return m_cancelled; }
    // It has counted as long (its box was shown or its log line written).
    bool IsLong() const { return m_long; }

private:
    void BecomeLong();

    SLongWorkDisplay m_display;
    std::string m_caption;
    int m_total;
    std::string m_unit;
    ELongWorkBox m_kind;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_lastShown{};
    ILongWorkBox* m_box = nullptr;
    bool m_long = false;
    bool m_cancelled = false;
};
