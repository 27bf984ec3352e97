#pragma once
// The program's sounds from WAV files: decoded from bytes, or looked up by
// file name among the resources (platform/resources.h).
#include "sound/sound.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace sound {

// Decodes a RIFF/WAVE file of 16-bit PCM (mono or stereo, stereo is mixed to
// mono). Returns nullptr for anything else.
std::unique_ptr<Sound> decodeWav(const QByteArray& bytes, const QString& name);

// The named sound among the resources, decoded; nullptr when it is missing or
// not 16-bit PCM.
std::unique_ptr<Sound> findSound(const QString& fileName);

// One accessor's sound: looked up once, on the first call, found or not.
class SoundSlot {
public:
    explicit SoundSlot(const char* fileName) : file_(fileName) {}
    Sound* get();
    void forget(); // tests only

private:
    const char* file_;
    bool loaded_ = false;
    std::unique_ptr<Sound> permaSound_;
};

} // namespace sound
