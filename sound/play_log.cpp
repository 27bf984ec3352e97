#include "sound/play_log.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace sound {

namespace {
// One line: a stamp of up to 20 digits, a space, a short name, a newline;
// a FIFO takes a write this short whole or not at all.
constexpr size_t kLineBytes = 128;
} // namespace

PlayLog::PlayLog()
{
    if (const char* path = std::getenv("VELVANE_PLAY_LOG"))
        fd_ = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
}

PlayLog::~PlayLog()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void PlayLog::played(const QString& name, int64_t stampNs) const
{
    if (fd_ < 0)
        return;
    char line[kLineBytes];
    const int length = std::snprintf(line, sizeof line, "%lld %s\n", static_cast<long long>(stampNs),
                                     name.left(int(kLineBytes) / 2).toUtf8().constData());
    if (length > 0 && size_t(length) < sizeof line)
        (void)!::write(fd_, line, size_t(length));
}

} // namespace sound
