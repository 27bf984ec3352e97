#pragma once
// The pass the test program's main() got from sound::enterMainProcess(), for
// tests that host the sound output (sound/probe_mode.h).
namespace sound { class MainProcess; }

namespace testsupport {

const sound::MainProcess& mainProcess();

} // namespace testsupport
