#pragma once
// Tells when a sound server's socket appears (a server started, or started
// again), so the sound thread looks for an output then instead of every few
// seconds: the kernel reports it (inotify), nothing polls.
#include <string>
#include <vector>

namespace sound {

class ServerWatch {
public:
    // Watches for these sockets (full paths; empty ones are left out), each
    // in its folder or, while that folder is missing, in the folder above.
    explicit ServerWatch(const std::vector<std::string>& sockets);
    ~ServerWatch();
    ServerWatch(const ServerWatch&) = delete;
    ServerWatch& operator=(const ServerWatch&) = delete;

    // Readable when something happened; -1 when nothing can be watched.
    int fd() const { return fd_; }
    // Takes what happened: the sockets that were made (or whose folder was).
    std::vector<std::string> appeared();

private:
    void watchFolders();

    struct Socket {
        std::string path;
        std::string folder;
        std::string name;
        int watch = -1;     // the folder's, or its parent's while it is missing
        bool inFolder = false;
    };
    int fd_ = -1;
    std::vector<Socket> sockets_;
};

} // namespace sound
