// Velvane: a rhythm-reading trainer.
#include "engine/window1.h"
#include "shell/startup.h"
#include "sound/probe_mode.h"

int main(int argc, char** argv)
{
    // A trial of a sound driver runs this program afresh and ends here.
    const sound::MainProcess mainProcess = sound::enterMainProcess();
    // The shared globals have their initial values from static initialisation.
    return _Main(argc, argv, mainProcess, [] { Window1::instance(); });
}
