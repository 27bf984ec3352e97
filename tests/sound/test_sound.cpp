// Sounds: WAV decoding, the play hand-over, the voice mixer and the SDL output.
#include "platform/ticks.h"
#include "sound/driver_choice.h"
#include "sound/mixer_core.h"
#include "sound/output_rest.h"
#include "sound/sdl_output.h"
#include "sound/wav.h"
#include "support/doubles/fake_ticks.h"
#include "support/doubles/recording_sound.h"
#include "support/main_process.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QStringList>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <future>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace {

using sound::MixerCore;
using sound::Sound;
using testsupport::ScopedEnv;

// ---------------------------------------------------------------------------
// WAV files built byte by byte.

void putU16(QByteArray& b, uint16_t v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

void putU32(QByteArray& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

QByteArray chunk(const char* id, const QByteArray& body, std::optional<uint32_t> claimedSize = std::nullopt)
{
    QByteArray c(id, 4);
    putU32(c, claimedSize.value_or(uint32_t(body.size())));
    c.append(body);
    if (body.size() % 2)
        c.append('\0');
    return c;
}

QByteArray fmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                   std::optional<uint16_t> blockAlign = std::nullopt)
{
    QByteArray b;
    const uint16_t align = blockAlign.value_or(uint16_t(channels * bits / 8));
    putU16(b, tag);
    putU16(b, channels);
    putU32(b, rate);
    putU32(b, rate * align);
    putU16(b, align);
    putU16(b, bits);
    return b;
}

QByteArray pcm(std::initializer_list<int16_t> values)
{
    QByteArray b;
    for (int16_t v : values)
        putU16(b, uint16_t(v));
    return b;
}

QByteArray riff(const QByteArray& chunks, const char* form = "WAVE")
{
    QByteArray file("RIFF");
    putU32(file, uint32_t(4 + chunks.size()));
    file.append(form, 4);
    file.append(chunks);
    return file;
}

QByteArray monoFile()
{
    return riff(chunk("fmt ", fmtBody(1, 1, 44100, 16)) + chunk("data", pcm({0, 1, -1, 32767, -32768})));
}

TEST(DecodeWav, MonoSamplesAndRateArriveUnchanged)
{
    auto decoded = sound::decodeWav(monoFile(), QStringLiteral("hi"));
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->name(), QStringLiteral("hi"));
    EXPECT_EQ(decoded->sampleRate(), 44100);
    EXPECT_EQ(decoded->samples(), (std::vector<int16_t>{0, 1, -1, 32767, -32768}));
}

TEST(DecodeWav, StereoIsMixedToMono)
{
    const QByteArray file = riff(chunk("fmt ", fmtBody(1, 2, 22050, 16))
                                 + chunk("data", pcm({1000, 3000, 32767, 32767, -32768, -32768, 32767, -32768, 7, 0})));
    auto decoded = sound::decodeWav(file, QStringLiteral("c"));
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->sampleRate(), 22050);
    // The mean of both channels, computed wide so full-scale pairs do not wrap.
    EXPECT_EQ(decoded->samples(), (std::vector<int16_t>{2000, 32767, -32768, 0, 3}));
}

TEST(DecodeWav, ChunksInAnyOrderAndOddLengthsArePadded)
{
    const QByteArray list = chunk("LIST", QByteArray("INFOabc", 7)); // odd: one pad byte
    const QByteArray file = riff(list + chunk("data", pcm({5, -5})) + chunk("junk", QByteArray(3, 'x'))
                                 + chunk("fmt ", fmtBody(1, 1, 48000, 16)));
    auto decoded = sound::decodeWav(file, QStringLiteral("d"));
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->sampleRate(), 48000);
    EXPECT_EQ(decoded->samples(), (std::vector<int16_t>{5, -5}));
}

TEST(DecodeWav, ExtensibleFormatWithPcmSubFormatIsAccepted)
{
    QByteArray fmt = fmtBody(0xFFFE, 1, 44100, 16);
    putU16(fmt, 22);     // extension size
    putU16(fmt, 16);     // valid bits
    putU32(fmt, 0x4);    // channel mask
    putU16(fmt, 1);      // sub-format: PCM
    fmt.append(QByteArray::fromHex("000000001000800000aa00389b71"));
    auto decoded = sound::decodeWav(riff(chunk("fmt ", fmt) + chunk("data", pcm({9}))), QStringLiteral("e"));
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->samples(), std::vector<int16_t>{9});
}

TEST(DecodeWav, RefusesEverythingElse)
{
    const QByteArray data = chunk("data", pcm({1, 2, 3, 4}));
    QByteArray claimsTooMuch = riff(chunk("fmt ", fmtBody(1, 1, 44100, 16)) + chunk("data", pcm({1, 2}), 400));
    QByteArray floatFmt = fmtBody(3, 1, 44100, 32);
    QByteArray extensibleFloat = fmtBody(0xFFFE, 1, 44100, 16);
    extensibleFloat.append(QByteArray(8, '\0'));
    putU16(extensibleFloat, 3);
    extensibleFloat.append(QByteArray(14, '\0'));
    struct Case {
        const char* what;
        QByteArray file;
    };
    const Case cases[] = {
        {"empty", QByteArray()},
        {"not RIFF", QByteArray("RIFX") + monoFile().mid(4)},
        {"not WAVE", riff(chunk("fmt ", fmtBody(1, 1, 44100, 16)) + data, "AVI ")},
        {"8-bit", riff(chunk("fmt ", fmtBody(1, 1, 44100, 8)) + data)},
        {"24-bit", riff(chunk("fmt ", fmtBody(1, 1, 44100, 24)) + data)},
        {"float", riff(chunk("fmt ", floatFmt) + data)},
        {"extensible float", riff(chunk("fmt ", extensibleFloat) + data)},
        {"three channels", riff(chunk("fmt ", fmtBody(1, 3, 44100, 16)) + data)},
        {"no channels", riff(chunk("fmt ", fmtBody(1, 0, 44100, 16)) + data)},
        {"wrong block align", riff(chunk("fmt ", fmtBody(1, 2, 44100, 16, 2)) + data)},
        {"zero rate", riff(chunk("fmt ", fmtBody(1, 1, 0, 16)) + data)},
        {"short fmt chunk", riff(chunk("fmt ", fmtBody(1, 1, 44100, 16).left(14)) + data)},
        {"no fmt chunk", riff(data)},
        {"no data chunk", riff(chunk("fmt ", fmtBody(1, 1, 44100, 16)))},
        {"data chunk claims more than the file holds", claimsTooMuch},
        {"fmt chunk claims more than the file holds",
         riff(data + chunk("fmt ", fmtBody(1, 1, 44100, 16), 0xFFFFFFF0u))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sound::decodeWav(c.file, QStringLiteral("x")), nullptr) << c.what;
}

TEST(DecodeWav, EveryTruncationIsRefusedWithoutReadingPastTheEnd)
{
    const QByteArray full = monoFile();
    for (qsizetype n = 0; n < full.size(); ++n) {
        // A separate allocation of exactly n bytes, so a sanitizer build
        // catches a read beyond it.
        const QByteArray cut(full.constData(), n);
        EXPECT_EQ(sound::decodeWav(cut, QStringLiteral("x")), nullptr) << "first " << n << " bytes";
    }
}

// ---------------------------------------------------------------------------

TEST(SoundOutput, PlayGoesToTheInstalledOutputWithTheTick)
{
    const Sound hi(QStringLiteral("hi"), {1, 2}, 44100);
    const Sound low(QStringLiteral("low"), {3}, 44100);
    platform::FakeTicks clock(200);
    platform::ScopedTickSource useClock(&clock);
    sound::RecordingSoundOutput recorder;

    sound::setOutput(nullptr);
    hi.Play(); // silent, and no crash

    sound::setOutput(&recorder);
    EXPECT_EQ(sound::output(), &recorder);
    hi.Play();
    clock.advance(15);
    low.Play();
    hi.Play();
    sound::setOutput(nullptr);

    EXPECT_EQ(recorder.names(), (QStringList{"hi", "low", "hi"}));
    ASSERT_EQ(recorder.played.size(), 3u);
    EXPECT_EQ(recorder.played[0].tick, 200);
    EXPECT_EQ(recorder.played[1].tick, 215);
    EXPECT_EQ(recorder.played[2].tick, 215);
}

// ---------------------------------------------------------------------------
// The mixer without a device: plays are pushed as the GUI thread does, frames
// pulled as the audio callback does. Here with no device buffer and every
// play stamped at the time of the next mix, so a play starts at that mix's
// first frame; the timed start has tests of its own below.

class Mixer : public ::testing::Test {
protected:
    void SetUp() override { core.reset(44100, 1, 0); }

    std::vector<int16_t> mix(int frames)
    {
        std::vector<int16_t> out(size_t(frames) * size_t(core.outputChannels()), int16_t(12345));
        core.mix(out.data(), frames, 0);
        return out;
    }

    // The mixer keeps pointers to the samples, as sounds live for the whole
    // run; the fixture keeps every sound it makes.
    const Sound& keep(std::vector<int16_t> samples, int rate = 44100)
    {
        return sounds.emplace_back(QStringLiteral("k"), std::move(samples), rate);
    }
    const Sound& constant(int16_t value, int length, int rate = 44100)
    {
        return keep(std::vector<int16_t>(size_t(length), value), rate);
    }

    std::deque<Sound> sounds;
    MixerCore core;
    const Sound ramp{QStringLiteral("ramp"), {100, 200, 300, 400, 500, 600}, 44100};
};

TEST_F(Mixer, OneVoicePlaysItsSamplesThenSilence)
{
    EXPECT_EQ(mix(3), (std::vector<int16_t>{0, 0, 0}));
    ASSERT_TRUE(core.push(ramp, 0));
    EXPECT_EQ(mix(8), (std::vector<int16_t>{100, 200, 300, 400, 500, 600, 0, 0}));
    EXPECT_EQ(core.activeVoices(), 0);
    EXPECT_EQ(core.voicesStarted(), 1);
}

TEST_F(Mixer, OverlappingVoicesAreSummed)
{
    const Sound click = constant(1000, 4);
    core.push(ramp, 0);
    EXPECT_EQ(mix(2), (std::vector<int16_t>{100, 200}));
    core.push(click, 0);
    EXPECT_EQ(core.activeVoices(), 1) << "a play waits for the next callback";
    EXPECT_EQ(mix(5), (std::vector<int16_t>{1300, 1400, 1500, 1600, 0}));
    EXPECT_EQ(core.voicesStarted(), 2);
}

TEST_F(Mixer, ReplayingAPlayingSoundAddsASecondVoice)
{
    core.push(ramp, 0);
    mix(2);
    core.push(ramp, 0);
    // The first voice goes on at 300 while the new one starts at 100.
    EXPECT_EQ(mix(1), std::vector<int16_t>{400});
    EXPECT_EQ(core.activeVoices(), 2);
    EXPECT_EQ(mix(5), (std::vector<int16_t>{600, 800, 1000, 500, 600}));
    EXPECT_EQ(core.voicesStarted(), 2);
}

TEST_F(Mixer, SumsSaturateInsteadOfWrapping)
{
    struct Case {
        const char* what;
        std::vector<int16_t> voices; // one frame each
        int16_t expected;
    };
    const std::vector<Case> cases{
        {"positive overflow", {30000, 30000}, 32767},     // wrapping gives -5536
        {"negative overflow", {-30000, -30000}, -32768},  // wrapping gives 5536
        {"clamped once, after the sum", {30000, 30000, -30000}, 30000},
        {"every voice at full scale", std::vector<int16_t>(MixerCore::kVoices, 32767), 32767},
        {"every voice at negative full scale", std::vector<int16_t>(MixerCore::kVoices, -32768), -32768},
    };
    for (const Case& c : cases) {
        for (int16_t v : c.voices)
            core.push(constant(v, 1), 0);
        EXPECT_EQ(mix(1), std::vector<int16_t>{c.expected}) << c.what;
        EXPECT_EQ(core.activeVoices(), 0) << c.what;
    }
}

TEST_F(Mixer, AFullSetOfVoicesDropsTheOldest)
{
    core.push(constant(10000, 100), 0); // the oldest, still sounding
    mix(1);
    for (int i = 0; i < MixerCore::kVoices; ++i)
        core.push(constant(1, 100), 0);
    const std::vector<int16_t> out = mix(1);
    EXPECT_EQ(core.activeVoices(), MixerCore::kVoices);
    EXPECT_EQ(out[0], MixerCore::kVoices);
    EXPECT_EQ(core.voicesStarted(), MixerCore::kVoices + 1);
}

TEST_F(Mixer, AFullQueueDropsPlaysUntilTheCallbackRuns)
{
    const Sound click = constant(1, 1);
    for (size_t i = 0; i < MixerCore::kQueueSize; ++i)
        ASSERT_TRUE(core.push(click, 0));
    EXPECT_FALSE(core.push(click, 0));
    mix(1);
    EXPECT_EQ(core.voicesStarted(), int64_t(MixerCore::kQueueSize));
    EXPECT_TRUE(core.push(click, 0));
    mix(1);
    EXPECT_EQ(core.voicesStarted(), int64_t(MixerCore::kQueueSize) + 1);
}

TEST_F(Mixer, EmptySoundStartsNoVoice)
{
    core.push(keep({}), 0);
    EXPECT_EQ(mix(2), (std::vector<int16_t>{0, 0}));
    EXPECT_EQ(core.voicesStarted(), 0);
}

TEST_F(Mixer, EveryOutputChannelCarriesTheMix)
{
    core.reset(44100, 2, 0);
    core.push(ramp, 0);
    EXPECT_EQ(mix(3), (std::vector<int16_t>{100, 100, 200, 200, 300, 300}));
}

TEST_F(Mixer, OtherRatesAreResampled)
{
    core.reset(44100, 1, 0);
    core.push(keep({0, 1000, 2000}, 22050), 0);
    // Twice as many frames, the new ones halfway between their neighbours.
    EXPECT_EQ(mix(8), (std::vector<int16_t>{0, 500, 1000, 1500, 2000, 2000, 0, 0}));

    // 441 samples at 44100 Hz last 10 ms: 480 frames at 48000 Hz.
    core.reset(48000, 1, 0);
    core.push(constant(1000, 441), 0);
    const std::vector<int16_t> out = mix(600);
    const auto sounding = std::count_if(out.begin(), out.end(), [](int16_t s) { return s != 0; });
    EXPECT_GE(sounding, 479);
    EXPECT_LE(sounding, 481);
    EXPECT_EQ(std::count(out.begin(), out.begin() + sounding, int16_t(1000)), sounding);
}

TEST(MixerCore, SoundingFromThePlayToTheMixOfItsLastSample)
{
    const Sound click(QStringLiteral("click"), std::vector<int16_t>(300, 1000), 44100);
    MixerCore core;
    core.reset(44100, 1, 0);
    std::vector<int16_t> out(512);
    EXPECT_FALSE(core.sounding());
    ASSERT_TRUE(core.push(click, 0));
    EXPECT_TRUE(core.sounding()) << "a play waiting for the callback";
    core.mix(out.data(), 256, 0);
    EXPECT_TRUE(core.sounding()) << "44 samples still to come";
    core.mix(out.data(), 43, 0);
    EXPECT_TRUE(core.sounding()) << "one sample still to come";
    core.mix(out.data(), 1, 0);
    EXPECT_FALSE(core.sounding());
    ASSERT_TRUE(core.push(click, 0));
    core.reset(44100, 1, 0);
    EXPECT_FALSE(core.sounding()) << "reset drops waiting plays";
}

// A play starts one device buffer after its stamp, to the frame, wherever its
// stamp falls between the callbacks. The callbacks come a buffer period apart,
// as the device asks for them; frame j of a callback at T sounds at T + j/rate.
TEST(MixerCore, APlayStartsOneBufferAfterItsStampWhateverTheCallbackPhase)
{
    struct Case {
        int rate;
        int frames;
        double phase; // stamp after the last callback, in buffer periods
    };
    // Beyond 1: stamped after the next callback read the clock but before it
    // took the queue.
    const Case cases[] = {
        {44100, 256, 0.0},     {44100, 256, 1.0 / 256}, {44100, 256, 0.25},  {44100, 256, 0.5},
        {44100, 256, 0.75},    {44100, 256, 255.0 / 256}, {44100, 256, 1.0}, {44100, 256, 1.1},
        {48000, 64, 0.0},      {48000, 64, 0.3},       {48000, 64, 0.999},   {44100, 128, 0.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.frames << " frames, phase " << c.phase);
        const double frameNs = 1e9 / c.rate;
        const double periodNs = c.frames * frameNs;
        const Sound click(QStringLiteral("click"), std::vector<int16_t>(40, 1000), c.rate);
        MixerCore core;
        core.reset(c.rate, 1, c.frames);
        const int64_t base = 1'000'000'000'000; // some 17 minutes after boot
        auto callbackAt = [&](int k) { return base + std::llround(k * periodNs); };
        std::vector<int16_t> out(size_t(c.frames));
        core.mix(out.data(), c.frames, callbackAt(0));
        const int64_t stamp = base + std::llround(c.phase * periodNs);
        ASSERT_TRUE(core.push(click, stamp));

        std::optional<double> heardNs;
        std::vector<int16_t> heard;
        for (int k = 1; k <= 4; ++k) {
            core.mix(out.data(), c.frames, callbackAt(k));
            for (int j = 0; j < c.frames; ++j) {
                if (out[size_t(j)] != 0 && !heardNs)
                    heardNs = double(callbackAt(k)) + j * frameNs;
                if (heardNs)
                    heard.push_back(out[size_t(j)]);
            }
        }
        ASSERT_TRUE(heardNs.has_value());
        EXPECT_LE(std::abs(*heardNs - (double(stamp) + periodNs)), frameNs / 2 + 1);
        ASSERT_GE(heard.size(), 41u);
        EXPECT_EQ(std::count(heard.begin(), heard.begin() + 40, int16_t(1000)), 40) << "the whole sound";
        EXPECT_EQ(heard[40], 0);
    }
}

// A callback that comes later than a play's due time cannot start it in the
// past: it starts at once, whole, while a play of the same wait that is due
// later in that buffer still starts on time.
TEST(MixerCore, LateCallbackStartsOverduePlaysAtOnce)
{
    constexpr int kRate = 44100;
    constexpr int kFrames = 256;
    const double frameNs = 1e9 / kRate;
    const double periodNs = kFrames * frameNs;
    const Sound click(QStringLiteral("click"), std::vector<int16_t>(10, 1000), kRate);
    MixerCore core;
    core.reset(kRate, 1, kFrames);
    const int64_t base = 5'000'000'000;
    std::vector<int16_t> out(static_cast<size_t>(kFrames));
    core.mix(out.data(), kFrames, base);
    const int64_t overdue = base + 1'000'000;
    const int64_t onTime = base + 13'000'000;
    ASSERT_TRUE(core.push(click, overdue));
    ASSERT_TRUE(core.push(click, onTime));
    // Three periods after the last: the first play was due 10.6 ms before.
    const int64_t late = base + std::llround(3 * periodNs);
    core.mix(out.data(), kFrames, late);
    EXPECT_EQ(std::find(out.begin(), out.end(), int16_t(1000)) - out.begin(), 0);
    const auto second = std::find(out.begin() + 10, out.end(), int16_t(1000)) - out.begin();
    const double due = (double(onTime) + periodNs - double(late)) / frameNs;
    EXPECT_LE(std::abs(double(second) - due), 0.5 + 1e-6) << second << " frames, due at " << due;
    EXPECT_EQ(core.voicesStarted(), 2);
}

// A sound is stamped where it was asked for, carried over from the program's
// clock (here 7 s behind the monotonic clock) to the monotonic one: any time
// before now, or ahead of now by up to a pass of the clocks, and no further.
TEST(MixerCore, APlayIsStampedWhereItWasAskedForUpToAPassAhead)
{
    constexpr int64_t ms = 1'000'000;
    const int64_t mono = 900'000 * ms, clock = mono - 7'000 * ms;
    struct Case {
        const char* what;
        std::optional<int64_t> askedAt; // on the program's clock
        int64_t stamp;                  // on the monotonic clock
    };
    const Case cases[] = {
        {"asked for now", std::nullopt, mono},
        {"asked for at this moment", clock, mono},
        {"asked for 40 ms ago", clock - 40 * ms, mono - 40 * ms},
        {"asked for 3 ms ahead", clock + 3 * ms, mono + 3 * ms},
        {"asked for a pass ahead", clock + Sound::kMostAheadNs, mono + Sound::kMostAheadNs},
        {"asked for further ahead", clock + 250 * ms, mono + Sound::kMostAheadNs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MixerCore::playStamp(mono, clock, c.askedAt), c.stamp) << c.what;
}

// A play stamped ahead of now, as a click handed over in the pass before its
// beat, starts one buffer after its stamp to the frame, however many
// callbacks come between the play and its stamp.
TEST(MixerCore, APlayStampedAheadStartsOneBufferAfterItsStamp)
{
    struct Case {
        int frames;
        int64_t aheadNs; // stamp after the play, which comes just after a callback
    };
    const Case cases[] = {{128, 1'330'000}, {128, 4'670'000}, {128, 8'000'000}, {128, Sound::kMostAheadNs},
                          {64, 1'330'000},  {64, 8'000'000},  {64, Sound::kMostAheadNs}, {256, 6'100'000}};
    constexpr int kRate = 44100;
    const double frameNs = 1e9 / kRate;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, " << c.aheadNs << " ns ahead");
        const double periodNs = c.frames * frameNs;
        const Sound click(QStringLiteral("click"), std::vector<int16_t>(40, 1000), kRate);
        MixerCore core;
        core.reset(kRate, 1, c.frames);
        const int64_t base = 2'000'000'000'000;
        auto callbackAt = [&](int k) { return base + std::llround(k * periodNs); };
        std::vector<int16_t> out(size_t(c.frames));
        core.mix(out.data(), c.frames, callbackAt(0));
        const int64_t stamp = base + 100'000 + c.aheadNs;
        ASSERT_TRUE(core.push(click, stamp));
        std::optional<double> heardNs;
        for (int k = 1; k <= 12 && !heardNs; ++k) {
            core.mix(out.data(), c.frames, callbackAt(k));
            for (int j = 0; j < c.frames && !heardNs; ++j)
                if (out[size_t(j)] != 0)
                    heardNs = double(callbackAt(k)) + j * frameNs;
        }
        ASSERT_TRUE(heardNs.has_value());
        EXPECT_LE(std::abs(*heardNs - (double(stamp) + periodNs)), frameNs / 2 + 1);
    }
}

// A play the callback takes more than a second after its moment (an output
// that was stuck while it opened) is dropped rather than heard out of time;
// one just within that is started at once.
TEST(MixerCore, APlayTakenTooLateIsDropped)
{
    constexpr int64_t kMsNs = 1'000'000;
    const Sound click(QStringLiteral("click"), std::vector<int16_t>(10, 1000), 44100);
    MixerCore core;
    core.reset(44100, 1, 256);
    const int64_t now = 50'000'000'000;
    ASSERT_TRUE(core.push(click, now - MixerCore::kLatestStartNs - kMsNs));
    ASSERT_TRUE(core.push(click, now - MixerCore::kLatestStartNs + kMsNs));
    std::vector<int16_t> out(256);
    core.mix(out.data(), 256, now);
    EXPECT_EQ(core.voicesStarted(), 1);
    EXPECT_EQ(out[0], 1000) << "the later one starts at once";
    EXPECT_FALSE(core.sounding() && core.activeVoices() > 1);
}

// ---------------------------------------------------------------------------
// SdlOutput against SDL itself.

using sound::SdlOutput;

// The sound thread and the audio callback run on threads of their own; this
// waits for them to catch up, bounded so a stalled device fails the test
// instead of hanging it.
template <typename Pred>
bool waitFor(Pred pred, std::chrono::seconds limit = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Lets real time pass for the device's thread, without sleeping past it.
void spinFor(std::chrono::milliseconds span)
{
    const auto until = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
}

// Starts the output and waits until it is open.
bool opens(SdlOutput& output)
{
    output.start();
    return waitFor([&] { return output.isOpen() || !output.looking(); }) && output.isOpen();
}

// START, once the stream runs.
bool runsWhenNeeded(SdlOutput& output)
{
    output.setNeeded(true);
    return waitFor([&] { return !output.resting(); });
}

// For its lifetime, an output started here writes to a file through SDL's disk
// driver, with 1024-frame buffers (23 ms: room to place a sound inside one).
struct DiskDevice {
    static constexpr int kFrames = 1024;
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("sound.raw"));
    ScopedEnv driver{"SDL_AUDIODRIVER", "disk"};
    ScopedEnv file{"SDL_DISKAUDIOFILE", path.toLocal8Bit().constData()};
    ScopedEnv buffer{"VELVANE_SOUND_BUFFER", std::to_string(kFrames).c_str()};

    // What the driver wrote: mono 16-bit samples.
    std::vector<int16_t> samples() const
    {
        QFile out(path);
        if (!out.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = out.readAll();
        std::vector<int16_t> all(size_t(bytes.size()) / 2);
        std::memcpy(all.data(), bytes.constData(), all.size() * 2);
        return all;
    }
};

TEST(SdlOutput, DummyDevicePicksUpEveryPlay)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    const Sound click(QStringLiteral("click"), std::vector<int16_t>(220, 8000), 44100);
    SdlOutput mixer(testsupport::mainProcess());
    EXPECT_FALSE(mixer.isOpen());
    mixer.play(click); // before the start: dropped, harmless
    ASSERT_TRUE(opens(mixer));
    mixer.start();
    EXPECT_TRUE(mixer.isOpen()) << "starting a started output keeps the stream";
    EXPECT_GT(mixer.sampleRate(), 0);
    EXPECT_EQ(mixer.voicesStarted(), 0);

    // A burst from the GUI thread: every play returns and is picked up.
    sound::setOutput(&mixer);
    for (int i = 0; i < 1000; ++i)
        click.Play();
    sound::setOutput(nullptr);
    EXPECT_TRUE(waitFor([&] { return mixer.voicesStarted() == 1000; })) << mixer.voicesStarted();

    // ...and the mixer still works afterwards.
    mixer.play(click);
    EXPECT_TRUE(waitFor([&] { return mixer.voicesStarted() == 1001; })) << mixer.voicesStarted();

    mixer.stop();
    EXPECT_FALSE(mixer.isOpen());
    mixer.stop();
    mixer.play(click);

    ASSERT_TRUE(opens(mixer)) << "a stopped output opens again";
    EXPECT_EQ(mixer.voicesStarted(), 0);
    mixer.play(click);
    EXPECT_TRUE(waitFor([&] { return mixer.voicesStarted() == 1; }));
}

TEST(SdlOutput, NoDeviceFailsWithOneLineAndPlaysAreHarmless)
{
    struct Case {
        const char* driver;
        bool mustFail; // else: skipped where the machine has that device
    };
    // ALSA without a sound card (this machine, CI) is the noisy case: its
    // library has its own say unless the mixer quiets it. No driver set: the
    // mixer's own choice, PipeWire first, then SDL's order, with no sound
    // server to answer (a runtime folder of its own, no PulseAudio to start).
    const Case cases[] = {{"nosuchdriver", true}, {"alsa", false}, {nullptr, false}};
    const Sound click(QStringLiteral("click"), {1, 2, 3}, 44100);
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QByteArray noServer = "unix:" + QDir(runtime.path()).filePath(QStringLiteral("none")).toLocal8Bit();
    ScopedEnv runtimeFolder("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData());
    ScopedEnv pulse("PULSE_SERVER", noServer.constData());
    for (const Case& c : cases) {
        ScopedEnv driver("SDL_AUDIODRIVER", c.driver);
        const char* name = c.driver ? c.driver : "(unset)";
        SdlOutput mixer(testsupport::mainProcess());
        testing::internal::CaptureStderr();
        const bool opened = opens(mixer);
        const std::string err = testing::internal::GetCapturedStderr();
        if (opened && !c.mustFail)
            continue; // a real device is there
        EXPECT_FALSE(opened) << name;
        EXPECT_FALSE(mixer.isOpen()) << name;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << name << ": " << err;
        EXPECT_TRUE(!err.empty() && err.back() == '\n') << name;

        for (int i = 0; i < 100; ++i)
            mixer.play(click);
        EXPECT_EQ(mixer.voicesStarted(), 0) << name;
        mixer.stop();
        EXPECT_FALSE(mixer.isOpen()) << name;
    }
}

// A PipeWire server that has no audio output (it serves video next to another
// sound server) must not be chosen: a stream opened on it never starts, and
// the open would wait for ever. Here it is the only server, so the open fails
// at once with its one line.
TEST(SdlOutput, APipeWireServerWithoutAudioOutputsIsPassedOver)
{
    const QString pipewire = QStandardPaths::findExecutable(QStringLiteral("pipewire"));
    if (pipewire.isEmpty())
        GTEST_SKIP() << "no pipewire here (tools/setup.sh installs it)";
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), runtime.filePath(QStringLiteral("config"))); // the stock setup
    server.setProcessEnvironment(env);
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(pipewire, {});
    ASSERT_TRUE(server.waitForStarted());
    const QString socket = runtime.filePath(QStringLiteral("pipewire-0"));
    EXPECT_TRUE(waitFor([&] { return QFile::exists(socket); }));

    const QByteArray noPulse = "unix:" + runtime.filePath(QStringLiteral("none")).toLocal8Bit();
    ScopedEnv runtimeFolder("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData());
    ScopedEnv pulse("PULSE_SERVER", noPulse.constData());
    ScopedEnv driver("SDL_AUDIODRIVER", nullptr);
    // A stuck open cannot be undone (killing the server does not free it):
    // the watchdog then stops the server and ends the whole test program as
    // failed.
    std::promise<void> done;
    const pid_t serverPid = pid_t(server.processId());
    std::thread watchdog([finished = done.get_future(), serverPid] {
        if (finished.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // A server that ended at once has the pid 0: kill(0, ...) would
            // end this test's whole process group, ctest with it.
            if (serverPid > 0)
                ::kill(serverPid, SIGKILL);
            std::fputs("FAILED: the open waited on PipeWire\n", stdout);
            std::fflush(stdout);
            std::_Exit(1);
        }
    });
    SdlOutput mixer(testsupport::mainProcess());
    testing::internal::CaptureStderr();
    const bool opened = opens(mixer);
    const std::string err = testing::internal::GetCapturedStderr();
    done.set_value();
    watchdog.join();
    server.kill();
    server.waitForFinished();
    EXPECT_NE(mixer.driver(), "pipewire");
    if (!opened) {
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

// The stream rests (is closed) once the sound thread's checks find nothing
// sounding.
bool restsSoon(const SdlOutput& mixer)
{
    return waitFor([&] { return mixer.resting(); });
}

// SDL's disk driver writes the output to a file; with the file's folder gone
// the stream cannot open, as when the sound server went away during a rest.
TEST(SdlOutput, SoundsAskedForWhileTheOutputCannotOpenAreDroppedNotPlayedLater)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", QDir(folder).filePath(QStringLiteral("sound.raw")).toLocal8Bit().constData());
    const Sound click(QStringLiteral("click"), std::vector<int16_t>(441, 8000), 44100);
    SdlOutput mixer(testsupport::mainProcess());
    ASSERT_TRUE(opens(mixer));
    mixer.play(click);
    ASSERT_TRUE(waitFor([&] { return mixer.voicesStarted() == 1; }));
    ASSERT_TRUE(restsSoon(mixer));

    ASSERT_TRUE(QDir(folder).removeRecursively());
    testing::internal::CaptureStderr();
    mixer.setNeeded(true); // START
    EXPECT_TRUE(waitFor([&] { return !mixer.isOpen() && !mixer.looking(); })) << "taken as running";
    for (int i = 0; i < 100; ++i)
        mixer.play(click);
    mixer.setNeeded(false);
    mixer.setNeeded(true); // the next START, still failing
    EXPECT_TRUE(waitFor([&] { return !mixer.looking(); }));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(mixer.resting());

    // Back: during the test the output is found again in the background,
    // after the back-off (driver_choice.h), and only the sound played then
    // is started.
    ASSERT_TRUE(QDir().mkdir(folder));
    constexpr auto kLookedAgain = sound::DriverChoice::kFirstRetry * 2 + std::chrono::seconds(20);
    EXPECT_TRUE(waitFor([&] { return !mixer.resting(); }, kLookedAgain)) << "the output was not looked for again";
    const int64_t before = mixer.voicesStarted();
    mixer.play(click);
    ASSERT_TRUE(waitFor([&] { return mixer.voicesStarted() > before; }));
    spinFor(std::chrono::milliseconds(100));
    EXPECT_EQ(mixer.voicesStarted(), before + 1) << "a sound asked for during the failure was started";

    // A later failure is said again, once.
    mixer.setNeeded(false);
    ASSERT_TRUE(restsSoon(mixer));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    testing::internal::CaptureStderr();
    mixer.play(click);
    mixer.play(click);
    EXPECT_TRUE(waitFor([&] { return !mixer.isOpen() && !mixer.looking(); }));
    const std::string again = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(again.begin(), again.end(), '\n'), 1) << again;
    // ...and START opens it once it is back.
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_TRUE(runsWhenNeeded(mixer));
    mixer.play(click);
    EXPECT_TRUE(waitFor([&] { return mixer.voicesStarted() >= 1; }));
}

// The device's buffer size reaches the timed start: through SDL's disk
// driver (its output in a file, one buffer each callback) a sound starts one
// buffer after its play, which falls anywhere inside a buffer; started at the
// next buffer instead, every sound would begin on a buffer's first frame. The
// plays are spread over the buffers unevenly. A callback more than a buffer
// late (a loaded machine) also starts a sound on its first frame, and one
// late by the gap to the next play as well starts both sounds together, so a
// run with more than one such start, or with sounds run together, is made
// again, a few times at most: the fault starts every sound on a buffer's
// first frame in every run.
TEST(SdlOutput, ASoundStartsOneDeviceBufferAfterItsPlayInsideABuffer)
{
    constexpr int frames = DiskDevice::kFrames;
    constexpr int runs = 5;
    const int gapsMs[] = {37, 53, 29, 71, 43, 61};
    const int played = int(std::size(gapsMs));
    // Where in its buffer each sound of one run started.
    auto startsInBuffers = [&](std::vector<int64_t>& intoBuffer) {
        DiskDevice disk;
        ASSERT_TRUE(disk.dir.isValid());
        const Sound click(QStringLiteral("click"), std::vector<int16_t>(441, 8000), 44100);
        {
            SdlOutput mixer(testsupport::mainProcess());
            ASSERT_TRUE(opens(mixer));
            ASSERT_EQ(mixer.bufferFrames(), frames);
            ASSERT_EQ(mixer.sampleRate(), 44100);
            ASSERT_TRUE(runsWhenNeeded(mixer));
            for (int gap : gapsMs) {
                spinFor(std::chrono::milliseconds(gap));
                mixer.play(click);
            }
            ASSERT_TRUE(waitFor([&] { return mixer.voicesStarted() == played; }));
            spinFor(std::chrono::milliseconds(200)); // the last sound reaches the file
        }
        const std::vector<int16_t> samples = disk.samples();
        intoBuffer.clear();
        for (size_t i = 0; i < samples.size(); ++i)
            if (samples[i] != 0 && (i == 0 || samples[i - 1] == 0))
                intoBuffer.push_back(int64_t(i) % frames);
    };
    std::vector<int64_t> intoBuffer;
    int64_t inside = 0;
    for (int run = 0; run < runs; ++run) {
        ASSERT_NO_FATAL_FAILURE(startsInBuffers(intoBuffer));
        inside = std::count_if(intoBuffer.begin(), intoBuffer.end(), [](int64_t f) { return f != 0; });
        if (intoBuffer.size() == size_t(played) && inside >= played - 1)
            break;
    }
    EXPECT_EQ(intoBuffer.size(), size_t(played)) << "sounds that ran together in each of " << runs << " runs";
    EXPECT_GE(inside, played - 1) << "sounds starting on a buffer's first frame in each of " << runs << " runs";
}

// A sound asked for earlier than its play (a tap the main thread came to
// late) starts that much earlier: the request is read on the program's clock,
// here a stepped one, not the monotonic clock the mixer times by. Each pair
// plays a sound now and one asked for 5 ms ago in the same instant.
//
// What the machine does to a pair is measured in the run: how long its two
// plays took, and when the callback took them. A pair whose callback came in
// time, less than a buffer less 5 ms after its plays, starts its sounds 5 ms
// apart, less the time between its plays, to the frame. A later callback
// starts the earlier sound at once, and one more than a buffer late (a
// stalled machine) both, so the gap is shorter there, never reversed. A pair
// whose plays a callback or a stall came between is not judged. A run with
// too few pairs in time, or whose sounds ran together after a late callback,
// is made again, a few times at most. With the request read on the wrong
// clock a pair in time would start 5 ms apart a few times in a thousand.
TEST(SdlOutput, ASoundAskedForEarlierStartsThatMuchEarlier)
{
    constexpr int kRate = 44100;
    constexpr int64_t kSecondNs = 1'000'000'000;
    constexpr int64_t kEarlierNs = 5'000'000;
    constexpr int64_t kEarlierFrames = kEarlierNs * kRate / kSecondNs; // 220.5, rounded down
    constexpr int64_t kFrameNs = kSecondNs / kRate;
    // Two plays in a row take a few microseconds, a hundred in the sanitizer
    // build; a pair that took longer was held up between them.
    constexpr int64_t kPlaysAtMostNs = 200'000;
    // The callback that takes a pair this soon after its plays starts both
    // sounds inside the buffer: one buffer less the 5 ms, less a frame.
    constexpr int64_t kInTimeNs = DiskDevice::kFrames * kSecondNs / kRate - kEarlierNs - kFrameNs;
    constexpr int kPairs = 8;
    constexpr int kInTimeAtLeast = kPairs / 4;
    constexpr int kRuns = 5;
    constexpr int16_t kNow = 1000, kEarlier = 3000; // a sample of both is their sum
    // One pair as the run measured it.
    struct Pair {
        int64_t playsNs = 0; // from before the first play to after the second
        bool split = false;  // a callback took the first play alone
        int64_t takenNs = 0; // from before the plays until the callback had taken both
        int64_t gap = 0;     // frames from the earlier sound's start to the other's
        bool inTime() const { return !split && playsNs <= kPlaysAtMostNs && takenNs <= kInTimeNs; }
        bool judged() const { return !split && playsNs < kEarlierNs; }
    };
    // One run; `paired` false when the starts do not pair up (two pairs'
    // sounds ran together).
    auto runPairs = [&](std::vector<Pair>& pairs, bool& paired) {
        DiskDevice disk;
        ASSERT_TRUE(disk.dir.isValid());
        pairs.assign(kPairs, Pair{});
        {
            platform::FakeTicks clock(5000);
            platform::ScopedTickSource useClock(&clock);
            const Sound now(QStringLiteral("now"), std::vector<int16_t>(50, kNow), kRate);
            const Sound earlier(QStringLiteral("earlier"), std::vector<int16_t>(50, kEarlier), kRate);
            SdlOutput mixer(testsupport::mainProcess());
            ASSERT_TRUE(opens(mixer));
            ASSERT_EQ(mixer.sampleRate(), kRate);
            ASSERT_TRUE(runsWhenNeeded(mixer));
            for (int k = 0; k < kPairs; ++k) {
                spinFor(std::chrono::milliseconds(61));
                clock.advance(7);
                Pair& pair = pairs[size_t(k)];
                const int64_t before = platform::monotonicNanoseconds();
                mixer.play(now);
                mixer.play(earlier, platform::clockNanoseconds() - kEarlierNs);
                pair.playsNs = platform::monotonicNanoseconds() - before;
                pair.split = mixer.voicesStarted() == 2 * k + 1;
                ASSERT_TRUE(waitFor([&] { return mixer.voicesStarted() == 2 * (k + 1); }));
                pair.takenNs = platform::monotonicNanoseconds() - before;
            }
            spinFor(std::chrono::milliseconds(200)); // the last sound reaches the file
        }
        const std::vector<int16_t> samples = disk.samples();
        auto starts = [&](int16_t part) {
            auto has = [&](size_t i) { return samples[i] == part || samples[i] == kNow + kEarlier; };
            std::vector<int64_t> at;
            for (size_t i = 0; i < samples.size(); ++i)
                if (has(i) && (i == 0 || !has(i - 1)))
                    at.push_back(int64_t(i));
            return at;
        };
        const std::vector<int64_t> nowStarts = starts(kNow);
        const std::vector<int64_t> earlierStarts = starts(kEarlier);
        paired = nowStarts.size() == size_t(kPairs) && earlierStarts.size() == size_t(kPairs);
        for (size_t k = 0; paired && k < size_t(kPairs); ++k)
            pairs[k].gap = nowStarts[k] - earlierStarts[k];
    };
    std::vector<Pair> pairs;
    bool paired = false;
    int inTime = 0;
    for (int run = 0; run < kRuns; ++run) {
        ASSERT_NO_FATAL_FAILURE(runPairs(pairs, paired));
        inTime = int(std::count_if(pairs.begin(), pairs.end(), [](const Pair& p) { return p.inTime(); }));
        // Sounds run together only after a callback that came late.
        const bool explained = paired || inTime < kPairs;
        if ((paired && inTime >= kInTimeAtLeast) || !explained)
            break;
        std::printf("run %d: %d of %d pairs taken in time by the callback%s; made again\n", run + 1, inTime,
                    kPairs, paired ? "" : ", sounds ran together");
    }
    ASSERT_TRUE(paired) << "the pairs' sounds ran together";
    EXPECT_GE(inTime, kInTimeAtLeast) << "pairs taken in time by the callback in each of " << kRuns << " runs";
    for (int k = 0; k < kPairs; ++k) {
        const Pair& pair = pairs[size_t(k)];
        SCOPED_TRACE(testing::Message() << "pair " << k << ": plays " << pair.playsNs << " ns, taken after "
                                        << pair.takenNs / 1000 << " us" << (pair.split ? ", split" : ""));
        if (pair.inTime()) {
            // The second play's stamp lies up to the time between the plays later.
            const int64_t between = (pair.playsNs + kFrameNs - 1) / kFrameNs;
            EXPECT_GE(pair.gap, kEarlierFrames - between - 1) << "started " << pair.gap << " frames apart";
            EXPECT_LE(pair.gap, kEarlierFrames + 1) << "started " << pair.gap << " frames apart";
        } else if (pair.judged()) {
            EXPECT_GE(pair.gap, 0) << "the earlier sound started after the other";
            EXPECT_LE(pair.gap, kEarlierFrames + 1) << "started " << pair.gap << " frames apart";
        }
    }
}

TEST(SdlOutput, DummyDeviceRestsWhenNotNeededAndWakesForNeedOrPlay)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    const Sound click(QStringLiteral("click"), std::vector<int16_t>(441, 8000), 44100);
    // Lets the rest delay pass, for a stream that must not rest: a late
    // check can only shorten what this sees, never fail it.
    auto passRestDelay = [] { spinFor(std::chrono::milliseconds(4 * sound::OutputRest::kCheckMs)); };
    SdlOutput mixer(testsupport::mainProcess());
    EXPECT_TRUE(mixer.resting());
    ASSERT_TRUE(opens(mixer));
    EXPECT_EQ(mixer.bufferFrames(), sound::sdl::kBufferFrames);
    EXPECT_TRUE(restsSoon(mixer)) << "nothing needs the stream after start-up";

    EXPECT_TRUE(runsWhenNeeded(mixer)) << "woken by START";
    passRestDelay();
    EXPECT_FALSE(mixer.resting()) << "a needed stream does not rest";
    mixer.play(click);
    EXPECT_TRUE(waitFor([&] { return mixer.voicesStarted() == 1; }));
    mixer.setNeeded(false);
    EXPECT_TRUE(restsSoon(mixer));
    EXPECT_EQ(mixer.voicesStarted(), 1) << "the rest keeps the count";

    // A play at rest is still heard, and the stream rests again after it.
    mixer.play(click);
    EXPECT_TRUE(waitFor([&] { return mixer.voicesStarted() == 2; }));
    EXPECT_TRUE(restsSoon(mixer));

    mixer.setNeeded(true);
    mixer.stop();
    EXPECT_TRUE(mixer.resting());
    mixer.setNeeded(true); // stopped: harmless
    EXPECT_TRUE(mixer.resting());
    ASSERT_TRUE(opens(mixer));
    EXPECT_TRUE(restsSoon(mixer)) << "a started output is not needed";
}

} // namespace
