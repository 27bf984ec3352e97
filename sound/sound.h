#pragma once
// The program's sounds as the rest of the program sees them: a sound is
// played at a time, and sound is needed (a test, its pre-start wait or a
// replay runs) or may rest. Where a play goes (the mixer, the device, the
// choice of driver) is the business of the rest of sound/ alone.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace sound {

// A preloaded sound: 16-bit mono samples at their own rate.
class Sound {
public:
    Sound(QString name, std::vector<int16_t> monoSamples, int sampleRate);
    // Starts the sound on the installed output and returns at once. A sound
    // already playing is started again as a further voice. `askedAtNs`
    // (clockNanoseconds, the clock Ticks() reads) is when the sound is asked
    // for: before now for a tap's sound, timed from the tap's arrival, so a
    // main thread that comes to the tap late does not make the sound late
    // too; up to kMostAheadNs after now for a sound handed over ahead of its
    // moment (a click in the clock's pass before its beat), which then starts
    // at its moment. Without it, the sound is asked for now.
    void Play(std::optional<int64_t> askedAtNs = std::nullopt) const;

    // How far ahead of now a sound may be asked for: one pass of the
    // program's 10 ms clocks, which hand a click over in the pass before it
    // is due. A request further ahead is taken as this far ahead.
    static constexpr int64_t kMostAheadNs = 10'000'000;

    const QString& name() const { return name_; }
    const std::vector<int16_t>& samples() const { return samples_; }
    int sampleRate() const { return rate_; }

private:
    QString name_;
    std::vector<int16_t> samples_; // mono
    int rate_;
};

// Where Sound::Play goes.
class Output {
public:
    virtual ~Output() = default;
    // askedAtNs: as for Sound::Play.
    virtual void play(const Sound& sound, std::optional<int64_t> askedAtNs) = 0;
    // Whether sounds are to come (a test, its pre-start wait or a replay runs).
    // Plays made while not needed are still heard, but may start later.
    virtual void setNeeded(bool needed) { (void)needed; }
};

// nullptr: plays go nowhere (silent).
void setOutput(Output* output);
Output* output();
// Tells the installed output whether sounds are to come.
void setNeeded(bool needed);

} // namespace sound
