#pragma once
// A network share that does not answer: paths under its folder count as ones that may hang, and
// a look at one waits until the object goes (its workers then end), as a stale mount would. The
// look is given kAnswerMs instead of the user's 5 s: it never answers in time, however long.
// Shares() is what a test hands to the opener, as the program hands its mount table's.

#include "platform/regular_file.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class CHangingShare {
public:
    static constexpr int kAnswerMs = 300;

    explicit CHangingShare(std::string folder) : m_folder(std::move(folder) + "/") {}
    ~CHangingShare()
    {
        std::lock_guard<std::mutex> lock(m_gate->mutex);
        m_gate->open = true;
        m_gate->released.notify_all();
    }
    CHangingShare(const CHangingShare&) = delete;
    CHangingShare& operator=(const CHangingShare&) = delete;

    SNetworkShares Shares() const
    {
        SNetworkShares shares;
        shares.mayHang = [folder = m_folder](const std::string& path) { return path.rfind(folder, 0) == 0; };
        shares.look = [gate = m_gate](const std::string& path) {
            std::unique_lock<std::mutex> lock(gate->mutex);
            gate->released.wait(lock, [&] { return gate->open; });
            return GetFileKind(path);
        };
        shares.answerMs = kAnswerMs;
        return shares;
    }
    std::string Path(const std::string& name) const { return m_folder + name; }

private:
    struct SGate {
        std::mutex mutex;
        std::condition_variable released;
        bool open = false;
    };
    std::string m_folder;
    std::shared_ptr<SGate> m_gate = std::make_shared<SGate>();
};
