/*
 * Builds and opens the single test window. A guarded pointer holds the first Window1 made;
 * instance() creates and shows one on demand, and existing() only reads it. The constructor lays
 * out a fixed-size white client area under the main menu bar, creates every control through small
 * helpers and wires each control's callbacks to the window's handlers. It then runs Event_Open,
 * which stops the clocks, fills the note and sound tables, opens MIDI inputs and sets the tempo.
 * Three timers drive a test, its pre-start wait and a replay, and the sound output is kept needed
 * while any of them is enabled.
 */
#include "engine/clockphase.h"
#include "engine/window1.h"
#include "platform/fonts.h"
#include "platform/midi.h"
#include "platform/numbers.h"
#include "platform/services.h"
#include "shell/mainmenubar.h"
#include "shell/module1.h"
#include "shell/resource_accessors.h"
#include "notation/grouptable.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include "platform/controls.h"
#include "sound/sound.h"
#include <QPointer>

using namespace Module1;
using platform::Str;

namespace {

// QPointer turns null by itself when the window is destroyed, so instance() makes a new window
// after the old one has gone.
QPointer<Window1> shared;

// The client area below the menu bar.
constexpr int clientWidth = 960;
constexpr int clientHeight = 625;

// Labels are single-line and not selectable, and the colour is given as 0xRRGGBB. Opaque labels
// paint white; with opaque false the parent shows through behind the text.
QLabel* makeLabel(QWidget* parent, int x, int y, int w, int h, const QString& text, Qt::Alignment align,
                  uint32_t colour, const QString& family, int size, bool bold, bool opaque = true)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, w, h);
    // Vertical centring is always added to the horizontal alignment that is passed in.
    label->setAlignment(align | Qt::AlignVCenter);
    label->setFont(platform::font(family, size, bold));
    label->setWordWrap(false);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    platform::setTextColor(label, colour);
    if (opaque) {
        platform::setWhiteBackground(label);
    }
    return label;
}

platform::BevelButton* makeButton(QWidget* parent, int x, int y, int w, int h, res::PictureRef icon,
                                  Qt::FocusPolicy focus)
{
    auto* button = new platform::BevelButton(parent);
    button->setGeometry(x, y, w, h);
    button->setIcon(icon);
    button->setFocusPolicy(focus);
    return button;
}

// Between tests the keyboard stays with the start button, so Space starts the
// next test: the other controls that take the focus take it from Tab only,
// not from a click.
constexpr Qt::FocusPolicy besideStart = Qt::TabFocus;

// The mode and period are set while the timer is still off. In platform::Timer, mode 1 switches
// itself off after one firing, other non-zero modes keep firing, and mode 0 is never started by
// setEnabled.
platform::Timer* makeTimer(QObject* parent, int mode, int period)
{
    auto* timer = new platform::Timer(parent);
    timer->setMode(mode);
    timer->setPeriod(period);
    return timer;
}

} // namespace

// The new window registers itself as shared in its constructor, so the value returned is that
// window. Only a window created here is shown here.
Window1* Window1::instance()
{
    if (!shared) {
        auto* w = new Window1();
        w->show();
    }
    return shared;
}

Window1* Window1::existing() { return shared; }

Window1::Window1()
{
    // Only the first window becomes shared; a later one stays unregistered, and its destructor
    // leaves the pointer alone.
    if (!shared)
        shared = this;
    // Event_Open later refills this array with -1, the empty mark.
    place.fill(0);
    setMenuBar(MainMenuBar::instance());
    setWindowTitle(QString());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    auto* client = new QWidget(this);
    client->setFixedSize(clientWidth, clientHeight);
    platform::setWhiteBackground(client);
    setCentralWidget(client);
    // The controls must exist before watchkeyfocus and Event_Open run, because both use them.
    createControls();
    watchkeyfocus();
    // Fixed size: the client area plus the menu bar.
    setFixedSize(clientWidth, clientHeight + menuBar()->sizeHint().height());
    // Runs last, once every control exists and the window size is fixed.
    Event_Open();
}

Window1::~Window1()
{
    if (shared == this)
        shared = nullptr;
    // The controls go next; their focus changes must not reach a window that
    // is half gone.
    disconnect(qApp, nullptr, this, nullptr);
    // Once the window is gone the sound output is released, even if a timer was still enabled.
    sound::setNeeded(false);
}

void Window1::updateSoundNeed()
{
    // Called on every enabledChanged from the three timers, so the need follows whichever of them
    // was switched last.
    sound::setNeeded(prestarttimer->Enabled() || Timer1->Enabled() || replaytimer->Enabled());
}

void Window1::createControls()
{
    QWidget* w = centralWidget();
    using platform::font;

    // Mode 2 repeats every clockphase::periodMs and stays on after each firing; the replay clock
    // uses the same cadence.
    Timer1 = makeTimer(this, 2, clockphase::periodMs);
    Timer1->Action = [this] { Timer1_Action(); };

    Canvas1 = new platform::Canvas(w);
    Canvas1->setGeometry(0, 2, 725, 231);
    Canvas1->setBackdrop(res::canvasback());
    Canvas1->Paint = [this](platform::Graphics& g) { Canvas1_Paint(g); };

    TextField1 = new platform::TextField(w);
    // The field lies wholly left of the client area (-118 to -34), so it is never seen but can
    // still hold the focus and take keys.
    TextField1->setGeometry(-118, 371, 84, 22);
    TextField1->setText(QString());
    // A key that keyDownEvent does not consume goes on to QLineEdit's own handling in
    // TextField::keyPressEvent.
    TextField1->KeyDown = [this](const QKeyEvent& e) {
        bool consumed = false;
        keyDownEvent(e, consumed);
        return consumed;
    };

    Canvas2 = new platform::Canvas(w);
    Canvas2->setGeometry(0, 269, 712, 47);
    Canvas2->Paint = [this](platform::Graphics& g) { Canvas2_Paint(g); };

    // Five columns, placed left of the client area (-222 to -26), out of sight.
    notelist = new platform::Listbox(5, w);
    notelist->setGeometry(-222, 147, 196, 129);
    // Returning true stops the table's own press handling, such as selecting the row.
    notelist->CellClick = [this](int64_t row, int64_t col, int x, int y) {
        return notelist_CellClick(row, col, x, y);
    };

    // Mode 1 fires once, prestartWaitMs (2000 ms) after it is enabled, then turns itself off and
    // emits enabledChanged(false).
    prestarttimer = makeTimer(this, 1, prestartWaitMs);
    prestarttimer->Action = [this] { prestarttimer_Action(); };

    lisplaylabel = makeLabel(w, 252, 233, 236, 37, QString(), Qt::AlignHCenter, 0xFF0000,
                             QStringLiteral("Arial Bold Italic"), 30, false, false);

    // Of the buttons, only start takes the focus on a click. The start icon is centred in the area
    // below 30 pixels from the top.
    BevelButton1 = makeButton(w, 277, 308, 173, 76, res::go(), Qt::StrongFocus);
    BevelButton1->setIconDY(30);
    BevelButton1->Action = [this] { BevelButton1_Action(); };
    BevelButton2 = makeButton(w, 68, 312, 141, 65, res::options(), besideStart);
    BevelButton2->Action = [this] { BevelButton2_Action(); };
    BevelButton3 = makeButton(w, 523, 312, 141, 65, res::results(), Qt::NoFocus);
    BevelButton3->Action = [this] { BevelButton3_Action(); };

    resultbox = new QGroupBox(w);
    resultbox->setGeometry(45, 416, 667, 189);
    resultbox->setTitle(QString());
    platform::setWhiteBackground(resultbox);
    // The default style tints the box's panel, so each white label would show
    // as a patch; the inside is the labels' white.
    resultbox->setStyleSheet(QStringLiteral(
        "QGroupBox { background-color: white; border: 1px solid rgb(170, 170, 170); border-radius: 4px; }"));
    resultbox->hide();
    // The result labels' coordinates are the window's; the box holds them.
    auto inBox = [](int x, int y) { return QPoint(x - 45, y - 416); };
    const QString comic = QStringLiteral("comic sans MS");
    QPoint p = inBox(85, 426);
    perfect = makeLabel(resultbox, p.x(), p.y(), 607, 46, QStringLiteral("Perfect Hits = "), Qt::AlignHCenter,
                        0x008040, comic, 25, true);
    p = inBox(85, 471);
    close_ = makeLabel(resultbox, p.x(), p.y(), 286, 46, QStringLiteral("Pretty Close Hits = "), Qt::AlignLeft,
                       0x0080C0, comic, 25, true);
    p = inBox(383, 471);
    whoops = makeLabel(resultbox, p.x(), p.y(), 263, 46, QStringLiteral("Whoops a daisy = "), Qt::AlignLeft,
                       0xFF0000, comic, 25, true);
    p = inBox(53, 521);
    summary = makeLabel(resultbox, p.x(), p.y(), 646, 27, QStringLiteral("You played 0 notes but missed 0"),
                        Qt::AlignHCenter, 0x000000, comic, 20, true);
    p = inBox(53, 554);
    summary2 = makeLabel(resultbox, p.x(), p.y(), 646, 32, QStringLiteral("You played 0 notes but missed 0"),
                         Qt::AlignHCenter, 0x000000, comic, 20, true);

    // showtotals writes the six totals labels under this heading.
    Label2 = makeLabel(w, 737, 47, 193, 27, QStringLiteral("TOTALS TO DATE"), Qt::AlignLeft, 0x8000FF, comic, 18,
                       false);
    tacclabel = makeLabel(w, 737, 168, 212, 27, QStringLiteral("Accuracy"), Qt::AlignLeft, 0, comic, 15, false);
    ttestslabel = makeLabel(w, 737, 108, 212, 27, QStringLiteral("Number of tests"), Qt::AlignLeft, 0, comic, 15,
                            false);
    thitslabel = makeLabel(w, 737, 196, 212, 27, QStringLiteral("Perfect hits"), Qt::AlignLeft, 0, comic, 15, false);
    tnearlabel = makeLabel(w, 737, 225, 212, 27, QStringLiteral("Pretty close hits"), Qt::AlignLeft, 0, comic, 15,
                           false);
    tmisslabel = makeLabel(w, 737, 253, 212, 27, QStringLiteral("Way off hits"), Qt::AlignLeft, 0, comic, 15, false);
    tnoteslabel = makeLabel(w, 737, 138, 212, 27, QStringLiteral("Notes played"), Qt::AlignLeft, 0, comic, 15,
                            false);

    BevelButton4 = makeButton(w, 776, 328, 117, 46, res::help(), besideStart);
    BevelButton4->Action = [this] { BevelButton4_Action(); };

    Slider1 = new QSlider(Qt::Horizontal, w);
    Slider1->setGeometry(748, 469, 156, 31);
    Slider1->setMinimum(0);
    Slider1->setMaximum(100);
    // This 0 to 100 range with 60 is temporary; Event_Open narrows it to 20 to 80. The value is
    // ticks per beat, so 60 shows as 60 bpm (3600 / 60).
    Slider1->setValue(60);
    Slider1->setSingleStep(1);
    Slider1->setPageStep(20);
    Slider1->setTracking(false); // the value changes when the thumb is released
    Slider1->setTickPosition(QSlider::NoTicks);
    Slider1->setFocusPolicy(besideStart);
    // valueChanged also fires when setValue changes the value from code, as Event_Open does.
    connect(Slider1, &QSlider::valueChanged, this, [this] { platform::guarded([this] { Slider1_ValueChanged(); }); });

    tmisslabel1 = makeLabel(w, 734, 419, 202, 43, QStringLiteral("SET TEMPO"), Qt::AlignHCenter, 0x8000FF, comic, 25,
                            false);
    tempolabel = makeLabel(w, 748, 499, 156, 39, QStringLiteral("60 bpm"), Qt::AlignHCenter, 0x400080, comic, 25,
                           false);

    // One column, placed left of the client area (-48 to -12), out of sight.
    retestlist = new platform::Listbox(1, w);
    retestlist->setGeometry(-48, 405, 36, 128);

    BevelButton5 = makeButton(w, 302, 382, 123, 32, res::newtest(), Qt::NoFocus);
    BevelButton5->hide();
    BevelButton5->Action = [this] { BevelButton5_Action(); };

    replaytimer = makeTimer(this, 2, clockphase::periodMs);
    replaytimer->Action = [this] { replaytimer_Action(); };

    // START wakes the sound at the start of the pre-start wait, so the
    // count-in's first click finds the stream running.
    for (platform::Timer* t : {prestarttimer, Timer1, replaytimer})
        connect(t, &platform::Timer::enabledChanged, this, [this] { updateSoundNeed(); });

    // Controls' open events run once every control exists: the slider's
    // value change writes the tempo label.
    platform::guarded([this] { Slider1_Open(); });
}

// Puts the window into its idle state. It stops all three clocks before tables, MIDI and saved
// data are set up, and it ends by giving the start button the keyboard.
void Window1::Event_Open()
{
    lisplaylabel->setVisible(false);
    BevelButton3->setEnabled(false);
    BevelButton3->setIcon(res::resultslight());
    // -1 marks every hit-strip place as empty.
    place.fill(-1);
    Timer1->setEnabled(false);
    replaytimer->setEnabled(false);
    prestarttimer->setEnabled(false);

    // Group indices run from 0 to 30 inclusive: 31 pictures and 31 advances.
    for (int64_t i = 0; i <= 30; ++i)
        notes[i] = grouptable::picture(i);
    for (int64_t i = 0; i <= 30; ++i)
        notespace[i] = grouptable::advance(i);
    // Seven sounds, indices 0 to 6.
    sounds[0] = res::c();
    sounds[1] = res::d();
    sounds[2] = res::e();
    sounds[3] = res::f();
    sounds[4] = res::g();
    sounds[5] = res::a();
    sounds[6] = res::ch();

    // The slider's range becomes 20 to 80 ticks per beat, which is 180 down to 45 bpm, and a page
    // step moves one tick.
    Slider1->setMaximum(80);
    Slider1->setMinimum(20);
    Slider1->setPageStep(1);

    // Every input-capable MIDI device is opened in turn; s keeps the last.
    pm = std::make_shared<platform::PortMidiMBS>();
    int n = platform::PortMidiMBS::CountDevices();
    bool anyOpened = false;
    for (int i = 0; i < n; ++i) {
        auto info = platform::PortMidiMBS::DeviceInfo(i);
        if (!info || !info->HasInput())
            continue;
        s = std::make_shared<platform::PortMidiStreamMBS>();
        // A return of 0 counts as opened. midiinputpos is set only when at least one input opened;
        // otherwise it keeps its value.
        if (s->OpenInput(i, platform::inputBufferEvents) == 0)
            anyOpened = true;
    }
    if (anyOpened)
        midiinputpos = true;

    loaddata();
    showtotals();

    // The value is first clamped to int range for setValue, and the slider then clamps it into 20
    // to 80. A stored 100, for example, shows as 80.
    Slider1->setValue(static_cast<int>(std::clamp<int64_t>(tickspeed, INT32_MIN, INT32_MAX)));
    // The slider keeps its value within 20 to 80; a tempo it could not show
    // follows what it shows, so no tempo outside that range is ever used.
    if (tickspeed != Slider1->value())
        Slider1_ValueChanged();
    // The label is built by tempotext from tickspeed, for example 60 gives "60 bpm".
    tempolabel->setText(tempotext(tickspeed));
    // Between tests the keyboard is the start button's, from the first one
    // on: Space starts a test (the key field, made first, would take it).
    BevelButton1->setFocus(Qt::OtherFocusReason);
}

void Window1::Event_Close()
{
    // The stream is closed only when an input opened; s holds the last stream opened.
    if (midiinputpos && s)
        s->Close();
    platform::Quit(0);
}

void Window1::closeEvent(QCloseEvent* event)
{
    // Event_Close runs through guarded, and the close is accepted whatever it did.
    platform::guarded([this] { Event_Close(); });
    event->accept();
}

QAction* Window1::menuItem(const char* name)
{
    auto* bar = qobject_cast<MainMenuBar*>(menuBar());
    // Returns nullptr when the menu bar is not a MainMenuBar.
    return bar ? bar->childItem(QString::fromLatin1(name)) : nullptr;
}

// Each accessor looks its item up by name on every call; nothing is cached.
QAction* Window1::FileMenu() { return menuItem("FileMenu"); }
QAction* Window1::FileQuit() { return menuItem("FileQuit"); }
QAction* Window1::EditMenu() { return menuItem("EditMenu"); }
QAction* Window1::EditUndo() { return menuItem("EditUndo"); }
QAction* Window1::EditCut() { return menuItem("EditCut"); }
QAction* Window1::EditCopy() { return menuItem("EditCopy"); }
QAction* Window1::EditPaste() { return menuItem("EditPaste"); }
QAction* Window1::EditClear() { return menuItem("EditClear"); }
QAction* Window1::EditSelectAll() { return menuItem("EditSelectAll"); }
QAction* Window1::EditSeparator1() { return menuItem("EditSeparator1"); }
QAction* Window1::EditSeparator2() { return menuItem("EditSeparator2"); }
