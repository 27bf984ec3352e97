#include "platform/keyrepeat.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>
#include <optional>

namespace platform {

namespace {

// The keys down in the application, from its presses and releases, seen by
// the application's filter before a widget sees them. A press counts as down
// from the next key event on, so the widget handling it can still ask
// whether its key was down already; a press handed on from one widget to its
// parent passes the filter again, and finds its key down by then.
class HeldKeys : public QObject {
public:
    using QObject::QObject;

    bool down(const QKeyEvent& key) const { return down_.contains(id(key)); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ApplicationDeactivate) {
            // Keys go to other programs now, and their releases with them.
            pressed_.reset();
            down_.clear();
        }
        // A key from the window system passes its window first, then the
        // widget with the focus: it is counted there.
        if (!watched->isWidgetType())
            return QObject::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::KeyPress:
            settle();
            pressed_ = id(*static_cast<QKeyEvent*>(event));
            break;
        case QEvent::KeyRelease:
            settle();
            down_.remove(id(*static_cast<QKeyEvent*>(event)));
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The key as the window system knows it; a synthesized event has only
    // Qt's code.
    static int id(const QKeyEvent& key)
    {
        return key.nativeScanCode() != 0 ? int(key.nativeScanCode()) : key.key();
    }

    void settle()
    {
        if (pressed_)
            down_.insert(*pressed_);
        pressed_.reset();
    }

    QSet<int> down_;
    std::optional<int> pressed_; // the last press, down from the next event on
};

QPointer<HeldKeys> heldKeys;

} // namespace

void watchHeldKeysAnyway(bool on)
{
    if (!on) {
        delete heldKeys.data();
        return;
    }
    if (!heldKeys && qApp) {
        heldKeys = new HeldKeys(qApp);
        qApp->installEventFilter(heldKeys);
    }
}

bool watchHeldKeys()
{
    const bool agreed = askDetectableAutoRepeat();
    watchHeldKeysAnyway(agreed);
    return agreed;
}

bool isAutoRepeat(const QKeyEvent& press)
{
    return heldKeys ? heldKeys->down(press) : press.isAutoRepeat();
}

} // namespace platform
