// While a test or its pre-start wait runs, the keyboard belongs to the key
// field: a tap that lands on a button, or on whatever widget Qt gives the focus
// back to when the window is activated again, is lost to the test. After a
// test's end it stays there for the closing taps, then goes to the start
// button.
#include "engine/timebase.h"
#include "engine/window1.h"
#include "platform/ticks.h"
#include "shell/module1.h"
#include <QApplication>
#include <QEvent>
#include <algorithm>

namespace {

// A tap this late after the last bar line is still a late last note of the
// test, as one this early before a bar line is an early note of the next.
constexpr int64_t lateTapTicks = timebase::earlyWindowTicks;

// Single shot; the wait is checked against Ticks when it rings.
constexpr int singleShot = 1;

int millisecondsFor(int64_t ticks)
{
    return static_cast<int>((std::max<int64_t>(ticks, 1) * 1000 + platform::ticksPerSecond - 1) /
                            platform::ticksPerSecond);
}

} // namespace

void Window1::watchkeyfocus()
{
    closingtaps = new platform::Timer(this);
    closingtaps->setMode(singleShot);
    closingtaps->Action = [this] { endclosingtaps(); };
    connect(qApp, &QApplication::focusChanged, this, [this] { keepkeyfocus(); });
    // START itself may hold the focus from its click.
    for (platform::Timer* t : {prestarttimer, Timer1})
        connect(t, &platform::Timer::enabledChanged, this, [this] { keepkeyfocus(); });
}

void Window1::keepkeyfocus()
{
    if (!testrunning() || !isActiveWindow() || QApplication::activePopupWidget())
        return;
    QWidget* focus = QApplication::focusWidget();
    if (focus == TextField1 || (focus && focus->window() != this))
        return;
    TextField1->setFocus(Qt::OtherFocusReason);
}

void Window1::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        keepkeyfocus();
}

void Window1::holdclosingtaps()
{
    closingtapsend = Module1::startruntime + ts(60) * beatsinbar + lateTapTicks;
    // The test clock's pass that ended the test has read the clock: the first
    // look comes a little later and waits out the rest.
    closingtaps->setPeriod(millisecondsFor(lateTapTicks));
    closingtaps->setEnabled(true);
}

void Window1::endclosingtaps()
{
    // The next test started meanwhile: its key field keeps the keyboard.
    if (testrunning())
        return;
    const int64_t left = closingtapsend - platform::Ticks();
    if (left > 0) {
        closingtaps->setPeriod(millisecondsFor(left));
        closingtaps->setEnabled(true);
        return;
    }
    closingtaps->setEnabled(false);
    // Unless something else in the window took it meanwhile.
    if (focusWidget() == TextField1 || !focusWidget())
        BevelButton1->setFocus(Qt::OtherFocusReason);
}
