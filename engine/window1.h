#pragma once
// The test screen, the program's main window: its controls, the per-test
// state, and the handlers and methods that run a test on it.
#include "platform/controls.h"
#include "platform/eventtime.h"
#include "platform/graphics.h"
#include "platform/ref.h"
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QSlider>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QKeyEvent;
namespace sound {
class Sound;
}

class Window1 : public QMainWindow {
    Q_OBJECT
public:
    // The shared instance: created, laid out and opened on the first call.
    static Window1* instance();
    // The shared instance if one exists (nullptr otherwise).
    static Window1* existing();

    // Builds the window's controls and runs its open handler. The first window
    // made becomes the shared instance.
    Window1();
    ~Window1() override;

    // ---- Per-test state ---------------------------------------------------
    // Hit-strip positions of the current bar's hits, -1 = empty; a bar's hits
    // past the last entry get no dot.
    static constexpr int64_t hitStripPlaces = 101;
    platform::BoundedArray<int64_t, hitStripPlaces> place;
    int64_t notecount = 0;
    // Ticks since the last beat's place on the grid, worked out every pass.
    int64_t newtick = 0;
    // The last beat's place on the grid, as a position in the bar.
    int64_t lastticktime = 0;
    // The tick of the beat whose click went to the sound output ahead of it.
    std::optional<int64_t> handedclick;
    bool newpagecheck = false;
    int64_t beatsinbar = 4;
    int64_t pagenumber = 0;
    int64_t startofnote = 0;
    int64_t continuoustime = 0;
    int64_t notesinbar = 0;
    int64_t notessofar = 0;
    int64_t bars = 4;
    int64_t notesplayedsofar = 0;
    int64_t nextnote = 0;
    bool listening = false;
    bool listenplay = true;
    bool allowplay = true;
    int64_t lastnotesounded = 0;
    bool refreshcanvas2 = false;
    int64_t refreshrow = 0;

    // Drawing state of the current bar: group index and left edge of each picture.
    std::vector<int64_t> bargroups;
    std::vector<int64_t> barleft;

    // ---- Controls ---------------------------------------------------------
    platform::Timer* Timer1 = nullptr;         // the test clock
    platform::Canvas* Canvas1 = nullptr;       // the notation canvas
    platform::TextField* TextField1 = nullptr; // the key field
    platform::Canvas* Canvas2 = nullptr;       // the hit strip
    platform::Listbox* notelist = nullptr;     // the note table
    platform::Timer* prestarttimer = nullptr;  // the pre-start wait
    static constexpr int prestartWaitMs = 2000; // from START to the test start
    QLabel* lisplaylabel = nullptr;            // the caption
    platform::BevelButton* BevelButton1 = nullptr; // start
    platform::BevelButton* BevelButton2 = nullptr; // options
    platform::BevelButton* BevelButton3 = nullptr; // results
    QGroupBox* resultbox = nullptr;
    QLabel* perfect = nullptr;
    // The result label named "close"; the trailing underscore keeps it apart
    // from QWidget::close().
    QLabel* close_ = nullptr;
    QLabel* whoops = nullptr;
    QLabel* summary = nullptr;
    QLabel* summary2 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* tacclabel = nullptr;
    QLabel* ttestslabel = nullptr;
    QLabel* thitslabel = nullptr;
    QLabel* tnearlabel = nullptr;
    QLabel* tmisslabel = nullptr;
    QLabel* tnoteslabel = nullptr;
    platform::BevelButton* BevelButton4 = nullptr; // help
    QSlider* Slider1 = nullptr;                    // tempo
    QLabel* tmisslabel1 = nullptr;                 // "SET TEMPO"
    QLabel* tempolabel = nullptr;
    platform::Listbox* retestlist = nullptr;       // the repeat list
    platform::BevelButton* BevelButton5 = nullptr; // new test
    platform::Timer* replaytimer = nullptr;        // the replay clock
    platform::Timer* closingtaps = nullptr;        // the closing taps after a test's end
    int64_t closingtapsend = 0;                    // the tick they are over at

    // ---- Event handlers ---------------------------------------------------
    void Timer1_Action();
    void Canvas1_Paint(platform::Graphics& g);
    // arrivalNs: when the key arrived (clockNanoseconds), where known.
    bool TextField1_KeyDown(const QString& key, std::optional<int64_t> arrivalNs = std::nullopt);
    void Canvas2_Paint(platform::Graphics& g);
    bool notelist_CellClick(int64_t row, int64_t column, int x, int y);
    void prestarttimer_Action();
    void BevelButton1_Action();
    void BevelButton2_Action();
    void BevelButton3_Action();
    void BevelButton4_Action();
    void BevelButton5_Action();
    void Slider1_Open();
    void Slider1_ValueChanged();
    void replaytimer_Action();

    void Event_Open();
    void Event_Close();

    // ---- Methods ----------------------------------------------------------
    void correctnotelist();
    void starttest();
    QString createnote(int64_t previous);
    void showresults();
    void loaddata();
    void savedata();
    QString decpw(const QString& line);
    QString encpw(const QString& value);
    int64_t ts(int64_t beatUnits);
    int64_t tempoplace(int64_t ticks);
    void setrepeat();
    int64_t replayts(int64_t ticks);
    int64_t replaymetts(int64_t beatUnits);
    void generatebar();
    void expandgroup(int64_t group, bool lastBeat, int64_t& previousPitch);

    // The first step of every test-clock pass while MIDI is the input method.
    void midihits();

    // ---- Sequences shared by several handlers -------------------------------
    // A test or its pre-start wait is under way; it owns the run state and the
    // tempo.
    bool testrunning() const;
    // Gives the controls back when a test stops or ends: the start button's face
    // (`repeat` with the new-test button shown when a test is held, else `go`),
    // the results and options buttons, the tempo slider; hides the caption and
    // repaints both canvases.
    void restoreidlecontrols(bool held);
    // Starts a replay of the last test unless a test or its pre-start wait
    // runs or the note table is empty: the tempo slider is locked, the run
    // state reset, the replay clock started from the first bar line, and an
    // open results window's replay button shows `smallstop`. Returns whether
    // it started.
    bool startreplay();
    // Ends a replay: its clock stops, the tempo slider is given back unless a
    // test holds it, and an open results window's replay button shows `play`.
    void stopreplay();
    // At the end of a test, which comes before its last bar line: keys go on
    // to the key field (which swallows them) until the last bar's time and a
    // late tap's are over; then the start button takes the keyboard.
    void holdclosingtaps();
    // Lets go of the held test: no repeat, an empty repeat list, and a start
    // button showing `repeat` shows `go`.
    void releaseheldtest();

    // Where the gates leave a hit.
    enum class HitGate { refused, early, accepted };
    // The gates every hit passes, key or MIDI; the count-in gate holds keys
    // only. On `accepted` hitTime is the hit's time on the onset scale. `at`
    // is the tick the hit came at, when known (a MIDI event's arrival); else
    // the hit is now.
    HitGate hitgate(bool countInGate, int64_t& hitTime, std::optional<int64_t> at = std::nullopt);
    // Sounds the pitch of an accepted hit, timed from its arrival where known
    // (clockNanoseconds), and chooses the next one.
    void soundhit(bool midi, std::optional<int64_t> arrivalNs);
    // Records an accepted hit: counts it, writes its hit time (and, when
    // writePitch, the pitch just sounded) into row allnotes with its dot on the
    // hit strip (at the tick `at`, else now), moves on to the next row and
    // repaints the strip.
    void recordHit(int64_t hitTime, bool writePitch, std::optional<int64_t> at = std::nullopt);

    // The metronome's beat step, shared by the test and replay clocks: once
    // newtick reaches beatTicks the next beat is counted at its place on the
    // grid (one beat after the last one's), and clicked when `click`;
    // lastBeat runs when the bar's last beat begins, barLine at the bar line
    // after its click. The bar line moves startruntime on by the bar.
    void metronomebeat(int64_t beatTicks, bool click, const std::function<void()>& lastBeat,
                       const std::function<void()>& barLine);
    // The tick the next beat is due at.
    int64_t nextbeattick(int64_t beatTicks) const;
    // Hands the next beat's click to the sound output, stamped for its place,
    // in the pass before the beat when the beat is due within one pass and
    // `comes` (given its tick) says the clock still runs to count it.
    void clickahead(int64_t beatTicks, const std::function<bool(int64_t)>& comes);

    // Menu items, looked up by name in the window's menu bar.
    QAction* FileMenu();
    QAction* FileQuit();
    QAction* EditMenu();
    QAction* EditUndo();
    QAction* EditCut();
    QAction* EditCopy();
    QAction* EditPaste();
    QAction* EditClear();
    QAction* EditSelectAll();
    QAction* EditSeparator1();
    QAction* EditSeparator2();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool timer1boxopen = false; // the test clock's error message is open
    platform::InputStampClock keystamps; // the clock of the keys' stamps
    void createControls();
    // The sound output is needed while a test, its pre-start wait or a replay
    // runs; it rests otherwise.
    void updateSoundNeed();
    void keyDownEvent(const QKeyEvent& event, bool& consumed);
    // Keeps the keyboard focus on the key field while a test runs and the
    // window is active, whatever took it (a click, another window).
    void watchkeyfocus();
    void keepkeyfocus();
    // The start button takes the keyboard once the closing taps are over.
    void endclosingtaps();
    QAction* menuItem(const char* name);
    // The run state a test and a replay both start from: the count-in under
    // way, and no beat, hit, bar or note row counted yet.
    void resetrunstate();
    // The first bar line of a test or a replay: `hi`, when the sound exists,
    // and the clock's origins read from Ticks.
    void startbarclock();
    // The pass of the test clock without its error handling.
    void testClockPass();
    // The steps of a test-clock pass that hang on the position in the bar
    // (the beat interval, the listen-bar gate, the next-bar request and the
    // end of the test, the hit-strip clearing, the end of the count-in and
    // the beat), with the position read at `at`, or at Ticks() anew at each
    // step; a beat is clicked when `click`. False when the test ended.
    bool barsteps(int64_t margin, std::optional<int64_t> at, bool click);
    // Whether a pass at `position` in the bar makes the next-bar request or
    // ends the test.
    bool nextbardue(int64_t position, int64_t margin);
    bool testendsat(int64_t position, int64_t margin);
    // Sounds a listen-bar note: the next row of this listen bar goes to the
    // sound output once its tick is due within one pass, stamped for its
    // place; at most one a pass.
    void listennote();
    // After a stall, passes over the notes from row lastnotesounded on that
    // were due from tick `from` on and are overdue while a later one is due
    // by now too: late notes are not sounded in a burst, only the latest.
    // `due` gives a row's tick, `sounds` whether a row is there to sound.
    void passoverduenotes(int64_t from, const std::function<int64_t(int64_t)>& due,
                          const std::function<bool(int64_t)>& sounds);
    // Sounds a beat's click due in tick `due`, unless it was handed over ahead.
    void playclick(const platform::Ref<sound::Sound>& click, int64_t due);
    // The tick the replay's last recorded hit is due at, looked for from row
    // `from` on; nullopt when none is left.
    std::optional<int64_t> replaylasthittick(int64_t from);
    // The tick the replay sounds a row's recorded hit at.
    int64_t replayhittick(int64_t row);
    // Chooses Window1.nextnote after a hit (the closing cadence or the pitch walk).
    void choosenextnote(int64_t notesPlayed, bool midi);
    // The tempo as the label shows it: 3600 / tempo, then " bpm".
    static QString tempotext(int64_t ticksPerBeat);
    // Writes the six totals labels.
    void showtotals();
};
