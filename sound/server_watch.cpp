/*
 * Watches for sound-server sockets to appear, using inotify. The constructor keeps the absolute
 * paths and opens one non-blocking descriptor; watchFolders() puts a watch on each socket's
 * folder, or on its parent while the folder is missing. When fd() is readable, the caller calls
 * appeared(), which drains the events, names the sockets whose file (or folder) was made, and
 * watches again where a folder appeared or went.
 */
#include "sound/server_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <climits>
#include <cstring>

namespace sound {

namespace {

constexpr uint32_t kMade = IN_CREATE | IN_MOVED_TO;

std::string parentOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    // Example: "/a/b/native" gives "/a/b"; "/native" and a path without a slash both give "/".
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

ServerWatch::ServerWatch(const std::vector<std::string>& sockets)
{
    for (const std::string& socket : sockets)
        if (!socket.empty() && socket.front() == '/')
            sockets_.push_back({socket, parentOf(socket), nameOf(socket)});
    if (sockets_.empty())
        return;
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    watchFolders();
}

ServerWatch::~ServerWatch()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// Each socket's folder is watched once it exists, its parent until then
// (PulseAudio makes its folder when it starts). Adding a watch that exists
// gives back the same descriptor.
void ServerWatch::watchFolders()
{
    if (fd_ < 0)
        return;
    for (Socket& s : sockets_) {
        if (s.inFolder)
            continue;
        const int watch = ::inotify_add_watch(fd_, s.folder.c_str(), kMade);
        if (watch >= 0) {
            s.watch = watch;
            s.inFolder = true;
        } else {
            // If the parent is missing as well, watch stays -1, and no event matches this socket.
            s.watch = ::inotify_add_watch(fd_, parentOf(s.folder).c_str(), kMade | IN_ONLYDIR);
        }
    }
}

std::vector<std::string> ServerWatch::appeared()
{
    std::vector<std::string> made;
    if (fd_ < 0)
        return made;
    bool lost = false;
    alignas(inotify_event) char buffer[sizeof(inotify_event) + NAME_MAX + 1];
    for (;;) {
        // The descriptor is non-blocking, so this reads until nothing is left instead of waiting.
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            inotify_event event;
            // Copied out, because each event's start depends on the len of the events before it.
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof event;
            // event.len also counts the padding NULs after the name; the string stops at the first
            // one.
            const std::string madeName = event.len ? std::string(name) : std::string();
            for (Socket& s : sockets_) {
                if (event.wd != s.watch)
                    continue;
                if (event.mask & IN_IGNORED) { // the folder went: its parent is watched again
                    s.inFolder = false;
                    s.watch = -1;
                    lost = true;
                    continue;
                }
                // For "/a/b/native": "native" inside /a/b, or "b" while only /a is watched.
                const std::string wanted = s.inFolder ? s.name : nameOf(s.folder);
                if (madeName == wanted)
                    made.push_back(s.path);
            }
            at += ssize_t(sizeof event) + ssize_t(event.len);
        }
    }
    if (!made.empty() || lost)
        watchFolders();
    return made;
}

} // namespace sound
