// Held keys and taps on a real X server (an Xvfb that xvfb-run starts for
// this program): the X server agrees to detectable auto-repeat, a held key's
// repeats count as auto-repeat, and a release and a press the server reads
// in one millisecond, which Qt marks as auto-repeat, count as a tap. Keys are
// made by the server itself through XTest, as a keyboard's are; Xlib and
// XTest are reached through their libraries, as no headers are needed.
#include "platform/keyrepeat.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWindow>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <functional>
#include <vector>

namespace {

// How a press reached the field: counted as auto-repeat or not, and Qt's mark.
struct Press {
    bool repeat;
    bool marked;
};

class Field : public QLineEdit {
public:
    std::vector<Press> presses;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        presses.push_back({platform::isAutoRepeat(*event), event->isAutoRepeat()});
        QLineEdit::keyPressEvent(event);
    }
};

// The server's keyboard through XTest, on Qt's own connection. The libraries
// stay loaded: XTest leaves hooks of its own on the connection, which runs
// them when it closes.
class Keyboard {
public:
    bool open()
    {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xlib_ = dlopen("libX11.so.6", RTLD_NOW);
        xtst_ = dlopen("libXtst.so.6", RTLD_NOW);
        if (!x11 || !xlib_ || !xtst_)
            return false;
        display_ = x11->display();
        fake_ = reinterpret_cast<Fake>(dlsym(xtst_, "XTestFakeKeyEvent"));
        flush_ = reinterpret_cast<Flush>(dlsym(xlib_, "XFlush"));
        auto toKeysym = reinterpret_cast<unsigned long (*)(const char*)>(dlsym(xlib_, "XStringToKeysym"));
        auto toKeycode = reinterpret_cast<unsigned char (*)(void*, unsigned long)>(dlsym(xlib_, "XKeysymToKeycode"));
        focus_ = reinterpret_cast<Focus>(dlsym(xlib_, "XSetInputFocus"));
        if (!display_ || !fake_ || !flush_ || !toKeysym || !toKeycode || !focus_)
            return false;
        code_ = toKeycode(display_, toKeysym("j"));
        return code_ != 0;
    }
    void focus(unsigned long window)
    {
        constexpr int revertToParent = 2;
        focus_(display_, window, revertToParent, 0);
        flush_(display_);
    }
    // The key's events, sent together.
    void send(std::initializer_list<bool> downs)
    {
        for (bool down : downs)
            fake_(display_, code_, down ? 1 : 0, 0);
        flush_(display_);
    }

private:
    using Fake = int (*)(void*, unsigned int, int, unsigned long);
    using Flush = int (*)(void*);
    using Focus = int (*)(void*, unsigned long, int, unsigned long);
    void* xlib_ = nullptr;
    void* xtst_ = nullptr;
    void* display_ = nullptr;
    Fake fake_ = nullptr;
    Flush flush_ = nullptr;
    Focus focus_ = nullptr;
    unsigned int code_ = 0;
};

// Lets the event loop run for `ms`, or until `done`.
bool runFor(int ms, const std::function<bool()>& done = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (done && done())
            return true;
    }
    return !done;
}

// Xvfb repeats a held key after 660 ms, then every 40 ms.
constexpr int kHeldMs = 1500;
// A release and a press sent together are read in one millisecond all but
// always; a try in which the server stamped them apart shows nothing.
constexpr int kTries = 5;

TEST(HeldKeysOnX, AHeldKeyRepeatsAndAReleaseAndPressInOneMillisecondIsATap)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through xvfb-run)";
    ASSERT_TRUE(platform::watchHeldKeys()) << "the X server refused detectable auto-repeat";
    Keyboard keyboard;
    ASSERT_TRUE(keyboard.open());
    Field field;
    field.show();
    ASSERT_TRUE(runFor(10'000, [&] { return field.isVisible() && field.windowHandle()->isExposed(); }));
    keyboard.focus(field.winId());
    field.setFocus();
    ASSERT_TRUE(runFor(10'000, [&] { return field.hasFocus() && QGuiApplication::focusWindow(); }));

    // Held: the first press is a tap, the server's repeats are not.
    keyboard.send({true});
    runFor(kHeldMs);
    keyboard.send({false});
    ASSERT_TRUE(runFor(10'000, [&] { return !field.presses.empty(); }));
    runFor(200);
    ASSERT_GE(field.presses.size(), 2u) << "the server did not repeat the held key";
    EXPECT_FALSE(field.presses.front().repeat) << "the press itself";
    for (size_t k = 1; k < field.presses.size(); ++k)
        EXPECT_TRUE(field.presses[k].repeat) << "repeat " << k;

    // A press, then its release and the next press read together.
    bool marked = false;
    for (int attempt = 0; attempt < kTries && !marked; ++attempt) {
        field.presses.clear();
        keyboard.send({true});
        runFor(100);
        keyboard.send({false, true});
        runFor(100);
        keyboard.send({false});
        ASSERT_TRUE(runFor(10'000, [&] { return field.presses.size() >= 2; }));
        runFor(100);
        ASSERT_EQ(field.presses.size(), 2u);
        EXPECT_FALSE(field.presses[0].repeat);
        EXPECT_FALSE(field.presses[1].repeat) << "the second tap, Qt's mark " << field.presses[1].marked;
        marked = field.presses[1].marked;
    }
    EXPECT_TRUE(marked) << "in " << kTries << " tries the server never read a release and a press in one millisecond";
}

} // namespace
