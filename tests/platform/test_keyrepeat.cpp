// Which presses are a held key's auto-repeat. With held keys watched (the X
// server sends their repeats as presses without releases), a press of a key
// that is down is its repeat, and a release and a press read in one
// millisecond, which Qt marks as auto-repeat, are a real tap. Without the
// watch, Qt's mark is all there is.
#include "platform/keyrepeat.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// A key event for the widget: `marked` is Qt's auto-repeat mark, `stamp` the
// window system's millisecond.
struct Key {
    QEvent::Type type;
    QWidget* to;
    Qt::Key key;
    bool marked;
    quint64 stamp;
};

class KeyRepeat : public ::testing::Test {
protected:
    void TearDown() override { platform::watchHeldKeysAnyway(false); }

    // Sends the events; for each press the field gets, whether it counts as
    // auto-repeat.
    std::vector<bool> repeats(const std::vector<Key>& keys)
    {
        std::vector<bool> out;
        for (const Key& k : keys) {
            QKeyEvent event(k.type, k.key, Qt::NoModifier, QString(), k.marked);
            event.setTimestamp(k.stamp);
            QCoreApplication::sendEvent(k.to, &event);
            if (k.type == QEvent::KeyPress && k.to == &field)
                out.push_back(platform::isAutoRepeat(event));
        }
        return out;
    }

    // The application loses the keyboard: no key counts as down.
    static void letGo()
    {
        QEvent deactivate(QEvent::ApplicationDeactivate);
        QCoreApplication::sendEvent(qApp, &deactivate);
    }

    QLineEdit field;
    QPushButton button;
};

constexpr auto press = QEvent::KeyPress;
constexpr auto release = QEvent::KeyRelease;

TEST_F(KeyRepeat, APressOfAKeyThatIsDownIsItsRepeat)
{
    struct Case {
        const char* what;
        std::vector<Key> keys;
        std::vector<bool> repeats; // of the field's presses
    };
    QLineEdit* f = &field;
    QPushButton* b = &button;
    const std::vector<Case> cases = {
        {"taps", {{press, f, Qt::Key_J, false, 100}, {release, f, Qt::Key_J, false, 180},
                  {press, f, Qt::Key_J, false, 600}, {release, f, Qt::Key_J, false, 690}},
         {false, false}},
        {"a release and a press read in one millisecond", {{press, f, Qt::Key_J, false, 100},
                                                            {release, f, Qt::Key_J, true, 400},
                                                            {press, f, Qt::Key_J, true, 400},
                                                            {release, f, Qt::Key_J, false, 480}},
         {false, false}},
        {"a held key repeats", {{press, f, Qt::Key_J, false, 100}, {press, f, Qt::Key_J, false, 600},
                                {press, f, Qt::Key_J, false, 633}, {release, f, Qt::Key_J, false, 650},
                                {press, f, Qt::Key_J, false, 900}},
         {false, true, true, false}},
        {"a key held since before the field had the keyboard", {{press, b, Qt::Key_Space, false, 100},
                                                                 {press, f, Qt::Key_Space, false, 600},
                                                                 {release, f, Qt::Key_Space, false, 610},
                                                                 {press, f, Qt::Key_Space, false, 800}},
         {true, false}},
        {"another key held meanwhile", {{press, f, Qt::Key_J, false, 100}, {press, f, Qt::Key_K, false, 150},
                                        {release, f, Qt::Key_J, false, 160}, {press, f, Qt::Key_J, false, 300}},
         {false, false, false}},
    };
    platform::watchHeldKeysAnyway(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(repeats(c.keys), c.repeats);
        letGo();
    }
}

// Keys pressed while the application has the keyboard may be let go while
// another program has it: their releases never come.
TEST_F(KeyRepeat, KeysDownAreForgottenWhenTheApplicationLosesTheKeyboard)
{
    platform::watchHeldKeysAnyway(true);
    EXPECT_EQ(repeats({{press, &field, Qt::Key_J, false, 100}}), std::vector<bool>{false});
    letGo();
    EXPECT_EQ(repeats({{press, &field, Qt::Key_J, false, 5000}}), std::vector<bool>{false});
}

// Where the window system sends repeats with releases (it could not be
// asked), Qt's mark tells them.
TEST_F(KeyRepeat, WithoutTheWatchQtsMarkTells)
{
    EXPECT_EQ(repeats({{press, &field, Qt::Key_J, false, 100},
                       {release, &field, Qt::Key_J, true, 600},
                       {press, &field, Qt::Key_J, true, 600},
                       {release, &field, Qt::Key_J, false, 700}}),
              (std::vector<bool>{false, true}));
}

} // namespace
