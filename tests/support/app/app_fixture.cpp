/*
 * Installs a test double for each platform service before a test and removes them afterwards, so
 * the main window only ever talks to the doubles. Tests open the window, press START and let the
 * pre-start wait pass on the stepped clock, script the random values, and read back the sounds
 * played. resetCase drops the window and runs Module1::initialise again, so cases of one table do
 * not share state.
 */
#include "support/app/app_fixture.h"
#include "support/doubles/recording_sound.h"
#include "scoring/resultswin.h"
#include "platform/textfile.h"
#include "shell/module1.h"
#include "shell/resource_accessors.h"
#include "shell/velvane.h"
#include <QApplication>

std::ostream& operator<<(std::ostream& os, const Event& e)
{
    // Prints an event as "(tick, what)", so a failed comparison of events reads plainly in the
    // test output.
    return os << "(" << e.tick << ", " << e.what.toStdString() << ")";
}

::testing::AssertionResult idleControls(Window1& w)
{
    // Every control not given back is named, so one failure lists them all, as in "not given back:
    // the options button, the tempo slider".
    QStringList wrong;
    if (!w.BevelButton2->isEnabled() || w.BevelButton2->Icon() != res::options())
        wrong << QStringLiteral("the options button");
    if (!w.BevelButton3->isEnabled() || w.BevelButton3->Icon() != res::results())
        wrong << QStringLiteral("the results button");
    if (!w.Slider1->isEnabled())
        wrong << QStringLiteral("the tempo slider");
    if (!w.lisplaylabel->isHidden())
        wrong << QStringLiteral("the mode caption");
    if (wrong.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not given back: " << wrong.join(", ").toStdString();
}

AppTest::AppTest()
    : recordingSound_(std::make_unique<sound::RecordingSoundOutput>()), sound(*recordingSound_)
{
}

AppTest::~AppTest() = default;

void AppTest::SetUp()
{
    // The program's state starts afresh for each test, as resetCase does between cases.
    Module1::initialise();
    platform::setTickSource(&clock);
    ::sound::setOutput(&sound);
    platform::setMidiBackend(&midi);
    platform::setMessageBoxSink(&box);
    platform::setQuitSink(&quit);
    ASSERT_TRUE(dataDir.isValid());
    platform::setDataFolder(dataDir.path());
    // Each test gets a new generator, so values scripted in an earlier test are not carried over.
    App()->Randomizer = std::make_unique<platform::Random>();
}

void AppTest::TearDown()
{
    // A results window a test opened goes with the main window it shows.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* r = qobject_cast<resultswin*>(top))
            delete r;
    // The window goes while the doubles are still installed, so its destruction reaches them and
    // not null services.
    resetCase();
    platform::setTickSource(nullptr);
    ::sound::setOutput(nullptr);
    platform::setMidiBackend(nullptr);
    platform::setMessageBoxSink(nullptr);
    platform::setQuitSink(nullptr);
    platform::setDataFolder(QString());
}

void AppTest::resetCase()
{
    window.reset();
    Module1::initialise();
}

int64_t AppTest::startTest()
{
    window->BevelButton1_Action();
    EXPECT_EQ(window->BevelButton1->Icon(), res::stop()) << "START shows the STOP face";
    // The clock moves by the whole wait before the timer's handler runs. With the clock at its
    // first reading of 1000, the test starts at 1000 + prestartTicks.
    clock.advance(prestartTicks);
    window->prestarttimer_Action();
    return clock.now;
}

Window1& AppTest::openWindow()
{
    window = std::make_unique<Window1>();
    return *window;
}

platform::ScriptedRandom& AppTest::scriptRandom(std::initializer_list<int64_t> values)
{
    auto scripted = std::make_unique<platform::ScriptedRandom>(values);
    // The reference is taken before ownership moves to App(). It stays valid until the generator
    // is replaced by the next scriptRandom or the next SetUp.
    platform::ScriptedRandom& ref = *scripted;
    App()->Randomizer = std::move(scripted);
    return ref;
}

QStringList AppTest::takePlayed()
{
    // The names are copied before the list is cleared, so the next call returns only the sounds
    // played after this one.
    QStringList names = sound.names();
    sound.played.clear();
    return names;
}
