#pragma once
// The desktop's bell played by one player kept alive for the whole run, not a process per
// alert: the theme's bell (bell_command.h) is decoded once (by the system's sound file library,
// when it is there) and its samples are written to a raw-stream player (pacat, beside paplay)
// started at the first alert and fed again at every later one. When either is missing, or the
// player ends (no sound server), Play says so and the caller beeps; a player that ended is
// started again at most once a minute.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class CBellPlayer {
public:
    CBellPlayer() = default;
    ~CBellPlayer();
    CBellPlayer(const CBellPlayer&) = delete;
    CBellPlayer& operator=(const CBellPlayer&) = delete;

    // Hands the bell to the player; false when it cannot be played this way. Any thread.
    bool Play();

    // The raw-stream player for the given paplay path ("/usr/bin/paplay" -> "/usr/bin/pacat").
    static std::string PlayerBeside(const std::string& paplay);

private:
    bool Decode(const std::string& file);
    bool StartPlayer();
    void StopPlayer();

    std::mutex m_mutex;
    bool m_decoded = false, m_decodeFailed = false;
    std::vector<int16_t> m_samples;
    int m_rate = 0, m_channels = 0;
    std::string m_player;
    int m_pipe = -1;
    int m_pid = -1;
    int64_t m_retryAfterMs = 0;
};

// The program's one player.
CBellPlayer& BellPlayer();
