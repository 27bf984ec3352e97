// Velvane: a rhythm-reading trainer.
#include "engine/window1.h"
#include "sound/sdl_mixer.h"
#include "shell/startup.h"

int main(int argc, char** argv)
{
    // Run by itself to try a sound driver, it does only that.
    sound::answerSoundProbe();
    // The shared globals have their initial values from static initialisation.
    return _Main(argc, argv, [] { Window1::instance(); });
}
