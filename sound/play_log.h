#pragma once
// The sounds the mixer is handed, told as they come to a benchmark that plays
// along with what the program plays (bench/follow_click): when the
// environment variable VELVANE_PLAY_LOG names a file (a FIFO the benchmark
// reads, opened before the program starts), each sound is written to it as
// one line "STAMP NAME": STAMP the monotonic nanosecond the mixer times the
// sound from, NAME the sound's name. A write that fails or would wait is
// dropped, so the log never holds the program up.
#include <QString>
#include <cstdint>

namespace sound {

class PlayLog {
public:
    PlayLog(); // opens VELVANE_PLAY_LOG's file when it is named
    ~PlayLog();
    PlayLog(const PlayLog&) = delete;
    PlayLog& operator=(const PlayLog&) = delete;

    void played(const QString& name, int64_t stampNs) const;

private:
    int fd_ = -1;
};

} // namespace sound
