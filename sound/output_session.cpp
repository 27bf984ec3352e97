#include "sound/output_session.h"

#include "platform/ticks.h"
#include "sound/driver_probe.h"
#include "sound/mixer_core.h"
#include "sound/output_rest.h"
#include "sound/probe_protocol.h"
#include "sound/sdl_device.h"
#include "sound/server_watch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

extern char** environ;

namespace sound {

namespace {

constexpr int64_t kMsNs = platform::nanosecondsPerMillisecond;

int64_t now()
{
    return platform::monotonicNanoseconds();
}

// Milliseconds to wait from now until `atNs`, rounded up so a wait never
// ends just before its time.
int msUntil(int64_t atNs, int64_t nowNs)
{
    return atNs <= nowNs ? 0 : int((atNs - nowNs + kMsNs - 1) / kMsNs);
}

void callback(void* userdata, unsigned char* buffer, int bytes)
{
    auto* core = static_cast<MixerCore*>(userdata);
    const int frameBytes = int(sizeof(int16_t)) * core->outputChannels();
    core->mix(reinterpret_cast<int16_t*>(buffer), bytes / frameBytes, platform::monotonicNanoseconds());
}

bool exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

std::string folderOf(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    return value && *value ? std::string(value) : (fallback && *fallback ? std::string(fallback) : std::string());
}

} // namespace

OutputSettings OutputSettings::fromEnvironment()
{
    OutputSettings s;
    const char* user = std::getenv("SDL_AUDIODRIVER");
    s.userDriver = user ? user : "";
    s.bufferFrames = sdl::bufferFramesAsked(std::getenv(sdl::kBufferVariable));
    // Where the servers' own client libraries look for them.
    const std::string runtime = folderOf("XDG_RUNTIME_DIR", nullptr);
    const std::string pipeWireFolder = folderOf("PIPEWIRE_RUNTIME_DIR", runtime.c_str());
    const std::string pipeWireName = folderOf("PIPEWIRE_REMOTE", "pipewire-0");
    if (!pipeWireFolder.empty() && pipeWireName.front() != '/')
        s.sockets.pipeWire = pipeWireFolder + "/" + pipeWireName;
    const std::string pulseFolder = folderOf("PULSE_RUNTIME_PATH", runtime.empty() ? "" : (runtime + "/pulse").c_str());
    if (!std::getenv("PULSE_SERVER") && !pulseFolder.empty())
        s.sockets.pulseAudio = pulseFolder + "/native";
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, probe::kVariable, std::strlen(probe::kVariable)) != 0)
            s.environment.emplace_back(*e);
    return s;
}

class OutputSession::Impl : public OutputRest::Stream {
public:
    Impl(MixerCore& core, Publish publish, OutputSettings settings)
        : core_(core), publish_(std::move(publish)), settings_(std::move(settings)),
          choice_(candidates(settings_.userDriver, sdl::drivers(), settings_.sockets)),
          watch_({settings_.sockets.pipeWire, settings_.sockets.pulseAudio})
    {
    }

    ~Impl() override
    {
        trials_.clear();
        closeDevice();
        sdl::quit();
        core_.reset(core_.outputRate(), core_.outputChannels(), 0);
    }

    std::vector<int> fds() const
    {
        std::vector<int> out;
        if (watch_.fd() >= 0)
            out.push_back(watch_.fd());
        for (const Trial& trial : trials_)
            out.push_back(trial.probe->fd());
        return out;
    }

    // One turn of the thread's loop; returns how long it may wait for the
    // next (-1: until something happens).
    int step(bool needed, bool played)
    {
        int64_t t = now();
        for (const std::string& socket : watch_.appeared())
            serverAppeared(socket);
        if (needed != needed_) {
            needed_ = needed;
            if (needed && !up_)
                lookAgain(); // START looks again for every driver
            if (up_) {
                rest_.setNeeded(needed);
                if (needed && rest_.paused())
                    goDown(); // it could not open again
            }
        }
        if (played && up_ && !rest_.played())
            goDown();
        takeAnswers(t);
        if (device_ != 0 && sdl::stopped(device_)) {
            formatKnown_ = false; // voices cut off there are not to go on later
            goDown("the sound output stopped");
        }
        t = now();
        if (up_ && rest_.checksDue() && t >= nextCheckNs_) {
            rest_.check();
            nextCheckNs_ = t + OutputRest::kCheckMs * kMsNs;
        }
        lookFor();
        if (!up_ && !looking_ && trials_.empty())
            sayDown(lastError_.empty() ? "no sound driver answered" : lastError_);
        publish_(phase(), {driver_, rate_, frames_});
        return waitMs(now());
    }

    // OutputRest::Stream: the stream closes at a rest (a paused SDL device
    // still feeds silence to the server and costs as much as playing) and
    // opens again on the same driver, about 1 ms.
    bool setPaused(bool paused) override
    {
        if (paused) {
            closeDevice();
            return true;
        }
        if (device_ != 0)
            return true;
        if (!up_)
            return false;
        const sdl::Output out = sdl::reopen(driver_, settings_.bufferFrames, &callback, &core_);
        if (out.device == 0) {
            lastError_ = out.error;
            return false;
        }
        adopt(out);
        return true;
    }
    bool sounding() const override { return device_ != 0 && core_.sounding(); }

private:
    struct Trial {
        size_t index; // the candidate
        std::unique_ptr<DriverProbe> probe;
        bool beside;  // the next candidate does not wait for it
    };

    OutputPhase phase() const
    {
        if (!up_)
            return !trials_.empty() || looking_ ? OutputPhase::Looking : OutputPhase::Down;
        return device_ != 0 ? OutputPhase::Running : OutputPhase::Resting;
    }

    int waitMs(int64_t t) const
    {
        std::optional<int64_t> wake;
        auto soonest = [&wake](int64_t at) { wake = std::min(wake.value_or(at), at); };
        for (const Trial& trial : trials_)
            soonest(trial.probe->deadlineNs());
        // The rest's checks, and a look for a stream that stopped.
        if (up_ && (rest_.checksDue() || device_ != 0))
            soonest(rest_.checksDue() ? nextCheckNs_ : t + OutputRest::kCheckMs * kMsNs);
        if (!up_ && !blocked_ && needed_)
            if (const std::optional<int64_t> due = choice_.nextDueNs(t, present()))
                soonest(*due);
        return wake ? msUntil(*wake, t) : -1;
    }

    DriverChoice::Present present() const
    {
        return [](const Candidate& c) { return c.socket.empty() || exists(c.socket); };
    }

    // A server started (or started again): its driver is tried at once, a
    // trial that was waiting on the server before it given up.
    void serverAppeared(const std::string& socket)
    {
        std::erase_if(trials_, [&](const Trial& trial) {
            const bool stale = choice_.candidates()[trial.index].socket == socket;
            if (stale)
                choice_.abandoned(trial.index);
            return stale;
        });
        std::erase_if(opened_, [&](size_t index) { return choice_.candidates()[index].socket == socket; });
        choice_.lookAgainFor(socket);
        looking_ = true;
    }

    void lookAgain()
    {
        choice_.lookAgain();
        looking_ = true;
    }

    // While there is no output: the drivers whose time has come are tried
    // in order, each once those before it have answered, except that one
    // that did not answer before (its server is there but hangs) holds none
    // up. Whichever opens first is used, unless one before it is still
    // being tried. At start-up and START every driver is tried, when a server
    // appears its own; during a test the ones whose back-off is over.
    void lookFor()
    {
        blocked_ = false;
        for (;;) {
            openAnswered();
            if (up_ || !(looking_ || needed_))
                return;
            const std::optional<size_t> next = choice_.next(now(), present());
            if (!next) {
                looking_ = false;
                return;
            }
            if (earlierHolding(*next)) {
                blocked_ = true; // it is looked at again when that trial ends
                return;
            }
            const Candidate& c = choice_.candidates()[*next];
            if (!c.needsTrial) {
                openOn(*next);
                continue;
            }
            std::string error;
            auto probe = DriverProbe::start({int64_t(::getpid()), c.needOutputs, c.driver}, settings_.environment,
                                            now(), error);
            if (!probe) {
                if (said_.insert("no trial").second) // the same for every driver
                    std::fprintf(stderr, "Velvane: cannot try the sound drivers: %s\n", error.c_str());
                lastError_ = error;
                choice_.tried(*next, DriverChoice::Result::NoAnswer, now());
                continue;
            }
            choice_.trying(*next);
            trials_.push_back({*next, std::move(probe), choice_.didNotAnswer(*next)});
        }
    }

    // A trial that a candidate at `index` waits for: of one before it that
    // answered before.
    bool earlierHolding(size_t index) const
    {
        return std::any_of(trials_.begin(), trials_.end(),
                           [index](const Trial& t) { return !t.beside && t.index < index; });
    }

    // Opens the first driver that opened in its trial, once none before it
    // is still being tried.
    void openAnswered()
    {
        while (!up_ && !opened_.empty() && !earlierHolding(*opened_.begin())) {
            const size_t index = *opened_.begin();
            opened_.erase(opened_.begin());
            openOn(index);
        }
        if (!up_)
            return;
        // Once one is open, the others are not needed.
        for (const Trial& trial : trials_)
            choice_.abandoned(trial.index);
        for (const size_t index : opened_)
            choice_.abandoned(index);
        trials_.clear();
        opened_.clear();
    }

    void takeAnswers(int64_t t)
    {
        for (size_t i = 0; i < trials_.size();) {
            if (trials_[i].probe->update(t) == DriverProbe::State::Running) {
                ++i;
                continue;
            }
            Trial ended = std::move(trials_[i]);
            trials_.erase(trials_.begin() + std::ptrdiff_t(i));
            trialEnded(ended);
        }
    }

    void trialEnded(const Trial& trial)
    {
        const size_t index = trial.index;
        const Candidate& c = choice_.candidates()[index];
        const int64_t t = now();
        switch (trial.probe->state()) {
        case DriverProbe::State::Answered: {
            said_.erase("hung " + c.name);
            const probe::Report& report = trial.probe->report();
            if (report.opened) {
                opened_.insert(index); // it opened there: it is opened here in its turn
                return;
            }
            lastError_ = report.error;
            choice_.tried(index, report.started ? DriverChoice::Result::StartedWithoutOutput
                                                : DriverChoice::Result::Failed, t);
            return;
        }
        case DriverProbe::State::NoAnswer:
            if (said_.insert("hung " + c.name).second)
                std::fprintf(stderr, "Velvane: the sound driver %s did not answer within %lld s; it is tried again later\n",
                             c.name.c_str(), static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(DriverProbe::kAnswerTime).count()));
            lastError_ = "the sound driver " + c.name + " did not answer";
            break;
        case DriverProbe::State::Died:
            if (said_.insert("died " + c.name).second)
                std::fprintf(stderr, "Velvane: the trial of the sound driver %s ended without an answer; it is tried again later\n",
                             c.name.c_str());
            lastError_ = "the trial of the sound driver " + c.name + " ended without an answer";
            break;
        case DriverProbe::State::Running:
            return;
        }
        choice_.tried(index, DriverChoice::Result::NoAnswer, t);
    }

    void openOn(size_t index)
    {
        const Candidate& c = choice_.candidates()[index];
        const sdl::Output out = sdl::startAndOpen(c.driver, c.needOutputs, settings_.bufferFrames, &callback,
                                                  &core_);
        if (out.device == 0) {
            lastError_ = out.error;
            choice_.tried(index, out.started ? DriverChoice::Result::StartedWithoutOutput
                                             : DriverChoice::Result::Failed, now());
            return;
        }
        choice_.tried(index, DriverChoice::Result::Opened, now());
        up_ = true;
        driver_ = out.driver;
        looking_ = false;
        adopt(out);
        // The stream runs now and rests at the checks unless it is needed.
        rest_.reset(false);
        nextCheckNs_ = now() + OutputRest::kCheckMs * kMsNs;
        if (needed_)
            rest_.setNeeded(true);
        if (downSaid_)
            std::fprintf(stderr, "Velvane: sound output on %s again\n", driver_.c_str());
        downSaid_ = false;
        said_.clear();
    }

    // Takes an opened (paused) device and starts its callback. On the first
    // open, or when the device's format has changed, the mixer takes the new
    // format (and drops what waits: nothing sounds while the stream rests).
    void adopt(const sdl::Output& out)
    {
        device_ = out.device;
        if (!formatKnown_ || out.rate != rate_ || out.channels != core_.outputChannels()
            || out.frames != frames_) {
            // No callback runs yet: the device is paused.
            core_.reset(out.rate, out.channels, out.frames);
            formatKnown_ = true;
        }
        rate_ = out.rate;
        frames_ = out.frames;
        sdl::resume(device_);
    }

    void closeDevice()
    {
        if (device_ == 0)
            return;
        const uint32_t device = device_;
        device_ = 0;
        // Seen as resting before the close, which waits for ever on a
        // server that hangs under a running stream.
        publish_(phase(), {driver_, rate_, frames_});
        sdl::close(device);
    }

    // The output could not open again, or stopped (its server went away):
    // SDL's audio is started afresh, and every driver is tried again.
    void goDown(const std::string& why = {})
    {
        if (!why.empty())
            lastError_ = why;
        closeDevice();
        sdl::quit();
        up_ = false;
        core_.reset(rate_, core_.outputChannels(), frames_); // nothing asked for meanwhile is heard
        rest_.stopped();
        sayDown(lastError_);
        lookAgain();
    }

    void sayDown(const std::string& why)
    {
        if (!downSaid_)
            std::fprintf(stderr, "Velvane: no sound output: %s\n", why.c_str());
        downSaid_ = true;
    }

    MixerCore& core_;
    Publish publish_;
    OutputSettings settings_;
    DriverChoice choice_;
    ServerWatch watch_;
    OutputRest rest_{*this};
    std::vector<Trial> trials_;
    std::set<size_t> opened_; // candidates that opened in their trials, in order
    bool blocked_ = false;    // the next candidate waits for a trial before it
    bool looking_ = true;   // every driver is tried: at start, START, a server that appeared
    bool needed_ = false;
    bool up_ = false;       // SDL's audio runs on driver_
    bool formatKnown_ = false;
    uint32_t device_ = 0;   // 0 while the stream rests or is down
    std::string driver_;
    int rate_ = 0;
    int frames_ = 0;
    int64_t nextCheckNs_ = 0;
    std::string lastError_;
    bool downSaid_ = false;   // "no sound output" said for this outage
    std::set<std::string> said_; // other lines said for this outage
};

OutputSession::OutputSession(MixerCore& core, Publish publish, OutputSettings settings)
    : impl_(std::make_unique<Impl>(core, std::move(publish), std::move(settings)))
{
}

OutputSession::~OutputSession() = default;

std::vector<int> OutputSession::fds() const
{
    return impl_->fds();
}

int OutputSession::step(bool needed, bool played)
{
    return impl_->step(needed, played);
}

} // namespace sound
