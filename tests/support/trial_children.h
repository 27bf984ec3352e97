#pragma once
// The sound output's driver trials (sound/probe_mode.h) that a process runs:
// its child processes started with the trial's request in their environment.
#include "sound/probe_protocol.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <optional>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// The parent of process `pid` (the fourth field of /proc/PID/stat, after
// the name in parentheses), or 0 when it is gone.
inline pid_t parentOf(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? pid_t(fields[1].toLongLong()) : 0;
}

// The request of process `pid` when it is a trial: in its environment.
inline std::optional<sound::probe::Request> trialRequest(pid_t pid)
{
    QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!environment.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray name = QByteArray(sound::probe::kVariable) + '=';
    for (const QByteArray& entry : environment.readAll().split('\0'))
        if (entry.startsWith(name))
            return sound::probe::decodeRequest(entry.mid(name.size()).toStdString());
    return std::nullopt;
}

inline bool isTrial(pid_t pid)
{
    return trialRequest(pid).has_value();
}

// The trials that run as children of `parent` (0: of any process).
inline std::vector<pid_t> trialsOf(pid_t parent)
{
    std::vector<pid_t> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toLongLong(&number));
        if (number && (parent == 0 || parentOf(pid) == parent) && isTrial(pid))
            found.push_back(pid);
    }
    return found;
}

// Whether process `pid` has loaded a library whose file name starts so.
inline bool hasLoaded(pid_t pid, const char* library)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QByteArray("/") + library);
}

// Whether process `pid` still exists and has not ended (a zombie has).
inline bool running(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    return !text.mid(text.lastIndexOf(')') + 2).startsWith('Z');
}

} // namespace testsupport
