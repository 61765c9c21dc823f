// The installed interaction reached from another thread: the alerts' thread sounds while the
// window thread puts a scoped interaction on its stack and takes it down again. The scope must
// not end while the other thread is inside its interaction; the window thread itself is never
// held up by the other thread's call.

#include "platform/user_interaction.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Its sound stays inside until released, and says whether its scope had ended by then.
class CHeldSound : public CRecordingInteraction {
public:
    explicit CHeldSound(const std::atomic<bool>& scopeEnded) : m_scopeEnded(scopeEnded) {}

    void PlaySound(const std::string& eventName) override
    {
        std::unique_lock lock(m_holdMutex);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
        scopeEndedWhileInside = m_scopeEnded.load();
        CRecordingInteraction::PlaySound(eventName);
    }
    void WaitUntilEntered()
    {
        std::unique_lock lock(m_holdMutex);
        m_changed.wait(lock, [this] { return m_entered; });
    }
    void Release()
    {
        std::lock_guard lock(m_holdMutex);
        m_released = true;
        m_changed.notify_all();
    }

    bool scopeEndedWhileInside = false;

private:
    const std::atomic<bool>& m_scopeEnded;
    std::mutex m_holdMutex;
    std::condition_variable m_changed;
    bool m_entered = false, m_released = false;
};

void PlayOnAnotherThread(const std::string& name)
{
    std::thread([name] { UserInteraction().PlaySound(name); }).join();
}

} // namespace

TEST(UserInteraction, AnotherThreadReachesWhateverIsInstalledNow)
{
    CRecordingInteraction outer;
    CScopedUserInteraction installOuter(outer);
    PlayOnAnotherThread("first");
    {
        CRecordingInteraction inner;
        CScopedUserInteraction installInner(inner);
        PlayOnAnotherThread("second");
        EXPECT_EQ(inner.Sounds(), std::vector<std::string>{"second"});
    }
    PlayOnAnotherThread("third");
    EXPECT_EQ(outer.Sounds(), (std::vector<std::string>{"first", "third"}));
}

TEST(UserInteraction, AScopeEndsOnlyOnceAnotherThreadsCallIntoItHasReturned)
{
    CRecordingInteraction outer;
    CScopedUserInteraction installOuter(outer);
    std::atomic<bool> scopeEnded{false};
    CHeldSound held(scopeEnded);
    auto scope = std::make_unique<CScopedUserInteraction>(held);

    std::thread player([] { UserInteraction().PlaySound("alarm"); });
    held.WaitUntilEntered();
    // The installing thread goes straight to its interaction, not held up by the sound.
    UserInteraction().SetStatusText("while the alarm sounds");
    EXPECT_EQ(held.StatusTexts(), std::vector<std::string>{"while the alarm sounds"});

    std::thread ender([&] {
        scope.reset();
        scopeEnded = true;
    });
    // A scope that did not wait would end within this moment; one that waits never ends here,
    // so a slow machine can only hide the fault, never fail a sound build.
    for (int i = 0; i < 40 && !scopeEnded; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    held.Release();
    player.join();
    ender.join();
    EXPECT_FALSE(held.scopeEndedWhileInside) << "the scope ended while the sound was inside its interaction";
    EXPECT_EQ(held.Sounds(), std::vector<std::string>{"alarm"});

    PlayOnAnotherThread("after");
    EXPECT_EQ(outer.Sounds(), std::vector<std::string>{"after"});
}
