#pragma once
// A network share that does not answer: paths under its folder count as ones that may hang, and
// a look at one waits until the object goes (its workers then end), as a stale mount would. The
// look is given kAnswerMs instead of the user's 5 s: it never answers in time, however long.

#include "platform/regular_file.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class CHangingShare {
public:
    static constexpr int kAnswerMs = 300;

    // restore: the may-hang test to put back (the program's own, when it has one).
    explicit CHangingShare(std::string folder, std::function<bool(const std::string&)> restore = {})
        : m_folder(std::move(folder) + "/"), m_restore(std::move(restore))
    {
        SetPathMayHangTest([folder = m_folder](const std::string& path) { return path.rfind(folder, 0) == 0; });
        SetWorkerFileLook([gate = m_gate](const std::string& path) {
            std::unique_lock<std::mutex> lock(gate->mutex);
            gate->released.wait(lock, [&] { return gate->open; });
            return GetFileKind(path);
        }, kAnswerMs);
    }
    ~CHangingShare()
    {
        SetWorkerFileLook({});
        SetPathMayHangTest(m_restore);
        std::lock_guard<std::mutex> lock(m_gate->mutex);
        m_gate->open = true;
        m_gate->released.notify_all();
    }
    CHangingShare(const CHangingShare&) = delete;
    CHangingShare& operator=(const CHangingShare&) = delete;

    std::string Path(const std::string& name) const { return m_folder + name; }

private:
    struct SGate {
        std::mutex mutex;
        std::condition_variable released;
        bool open = false;
    };
    std::string m_folder;
    std::function<bool(const std::string&)> m_restore;
    std::shared_ptr<SGate> m_gate = std::make_shared<SGate>();
};
