// The application shell: the shared globals' initial values, the menu bar,
// the resource accessors' lookup rules, and the application object with its
// generator.
#include "platform/resources.h"
#include "sound/sound.h"
#include "sound/wav.h"
#include "shell/mainmenubar.h"
#include "shell/module1.h"
#include "shell/resource_accessors.h"
#include "shell/velvane.h"
#include "support/app/app_fixture.h"
#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <set>
#include <string>

using namespace Module1;

namespace {

// ---- Shared globals ---------------------------------------------------------

class SharedGlobalsTest : public AppTest {};

// Each global is first moved away from its initial value, so a global that initialise() left alone
// would keep the value set here and fail its check below.
TEST_F(SharedGlobalsTest, InitialiseGivesEveryGlobalItsInitialValue)
{
    // Everything away from its initial value first.
    level = 30;
    stlevel = 9;
    tickspeed = 20;
    earlychange = 10;
    midiinput = true;
    playmidinotes = true;
    reptest = true;
    countin = false;
    metcount = 3;
    startruntime = 77;
    allnotes = 5;
    lastnoteplayed = -1;
    lasttesttickspeed = 45;
    retest = true;
    totaltests = 8;
    totalnotes = 99;
    totalaccuracy = 1.5;
    correct = 2.5;
    almost = 3.5;
    miss = 4.5;
    midiinputpos = true;
    s = std::make_shared<platform::PortMidiStreamMBS>();
    pm = std::make_shared<platform::PortMidiMBS>();
    // Static keeps these two objects alive for the whole run, so the pointers filled into notes
    // and sounds never point at a destroyed object, even if initialise() left them in place.
    static platform::Picture picture(QStringLiteral("x.png"), QImage(1, 1, QImage::Format_ARGB32));
    static sound::Sound sound(QStringLiteral("x.wav"), {0}, 44100);
    notes.fill(&picture);
    notespace.fill(7);
    sounds.fill(&sound);

    Module1::initialise();

    EXPECT_EQ(level, 2);
    EXPECT_EQ(stlevel, 0);
    EXPECT_EQ(tickspeed, 60);
    EXPECT_EQ(earlychange, 80);
    EXPECT_FALSE(midiinput);
    EXPECT_FALSE(playmidinotes);
    EXPECT_FALSE(reptest);
    EXPECT_TRUE(countin);
    EXPECT_EQ(metcount, 0);
    EXPECT_EQ(startruntime, 0);
    EXPECT_EQ(allnotes, 0);
    EXPECT_EQ(lastnoteplayed, 0);
    EXPECT_EQ(lasttesttickspeed, 0);
    EXPECT_FALSE(retest);
    EXPECT_EQ(totaltests, 0);
    EXPECT_EQ(totalnotes, 0);
    EXPECT_EQ(totalaccuracy, 0.0);
    EXPECT_EQ(correct, 0.0);
    EXPECT_EQ(almost, 0.0);
    EXPECT_EQ(miss, 0.0);
    EXPECT_FALSE(midiinputpos);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(pm, nullptr);
    // The sizes are fixed: notes and notespace hold indices 0 to 30 (31 entries), and sounds holds
    // 0 to 6 (7 entries). The loops below cover exactly those ranges.
    EXPECT_EQ(notes.size(), 31);
    EXPECT_EQ(notespace.size(), 31);
    EXPECT_EQ(sounds.size(), 7);
    for (int64_t i = 0; i <= 30; ++i) {
        EXPECT_TRUE(notes[i].isNil()) << i;
        EXPECT_EQ(notespace[i], 0) << i;
    }
    for (int64_t i = 0; i <= 6; ++i)
        EXPECT_TRUE(sounds[i].isNil()) << i;
}

// One past the last index (31 or 7) and -1 both throw OutOfBoundsException, so an index off by one
// shows up as an exception.
TEST(SharedGlobals, ArraysHaveFixedBounds)
{
    EXPECT_THROW(notes[31], platform::OutOfBoundsException);
    EXPECT_THROW(notespace[-1], platform::OutOfBoundsException);
    EXPECT_THROW(sounds[7], platform::OutOfBoundsException);
}

// ---- Menu bar ---------------------------------------------------------------

TEST(MenuBar, TwoMenusWithTheirItemsInOrder)
{
    // A separator is listed with "-" as its text, but the check below expects it to carry no text
    // at all.
    struct Item {
        const char* name;
        const char* text;
        const char* shortcut; // "" for none
        bool separator;
    };
    const std::vector<Item> file = {{"FileQuit", "&Quit", "Ctrl+Q", false}};
    const std::vector<Item> edit = {
        {"EditUndo", "&Undo", "Ctrl+Z", false},  {"EditSeparator1", "-", "", true},
        {"EditCut", "Cu&t", "Ctrl+X", false},    {"EditCopy", "&Copy", "Ctrl+C", false},
        {"EditPaste", "&Paste", "Ctrl+V", false}, {"EditClear", "&Delete", "", false},
        {"EditSeparator2", "-", "", true},       {"EditSelectAll", "Select &All", "Ctrl+A", false},
    };

    // A bar built on its own here, not the shared instance, so this test needs no window or
    // application fixture.
    MainMenuBar bar;
    // Each top-level action stands for one menu, and its menu() gives the item list. The order of
    // the actions is the order of the menus on the bar.
    const QList<QAction*> menus = bar.actions();
    ASSERT_EQ(menus.size(), 2);
    struct Menu {
        const char* name;
        const char* text;
        const std::vector<Item>* items;
    };
    const Menu expected[] = {{"FileMenu", "&File", &file}, {"EditMenu", "&Edit", &edit}};
    for (int m = 0; m < 2; ++m) {
        SCOPED_TRACE(expected[m].name);
        QMenu* menu = menus[m]->menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), QString::fromLatin1(expected[m].name));
        EXPECT_EQ(menus[m]->text(), QString::fromLatin1(expected[m].text));
        EXPECT_TRUE(menus[m]->shortcut().isEmpty());
        EXPECT_TRUE(menus[m]->isVisible());
        EXPECT_TRUE(menus[m]->isEnabled());
        const QList<QAction*> items = menu->actions();
        // The counts must match exactly before any item is compared, so an extra or missing item
        // fails here rather than indexing past the expected list.
        ASSERT_EQ(items.size(), qsizetype(expected[m].items->size()));
        for (qsizetype i = 0; i < items.size(); ++i) {
            const Item& want = (*expected[m].items)[size_t(i)];
            QAction* got = items[i];
            SCOPED_TRACE(want.name);
            EXPECT_EQ(got->objectName(), QString::fromLatin1(want.name));
            EXPECT_EQ(got->isSeparator(), want.separator);
            // A separator keeps no text: the style would draw a "-" beside its line.
            EXPECT_EQ(got->text(), want.separator ? QString() : QString::fromLatin1(want.text));
            // An empty string gives an empty QKeySequence, so an item listed without a shortcut
            // must have none.
            EXPECT_EQ(got->shortcut(), QKeySequence(QString::fromLatin1(want.shortcut)));
            EXPECT_TRUE(got->isVisible());
            EXPECT_TRUE(got->isEnabled());
        }
    }
    // The quit item is the platform's quit item.
    EXPECT_EQ(bar.childItem(QStringLiteral("FileQuit"))->menuRole(), QAction::QuitRole);
}

class MenuBarTest : public AppTest {};

TEST_F(MenuBarTest, QuitItemQuitsAndTheWindowShowsTheSharedBar)
{
    Window1& w = openWindow();
    // The window must reuse the bar made at start-up; MainMenuBar::instance() returns the same
    // pointer on every call.
    EXPECT_EQ(w.menuBar(), MainMenuBar::instance()) << "the instance start-up made, not a second bar";
    EXPECT_EQ(MainMenuBar::instance(), MainMenuBar::instance());

    // The window's item accessors find the bar's items by name.
    ASSERT_NE(w.FileQuit(), nullptr);
    EXPECT_EQ(w.FileQuit()->text(), QStringLiteral("&Quit"));
    EXPECT_EQ(w.FileMenu()->text(), QStringLiteral("&File"));
    EXPECT_EQ(w.EditMenu()->text(), QStringLiteral("&Edit"));
    EXPECT_EQ(w.EditSelectAll()->shortcut(), QKeySequence(QStringLiteral("Ctrl+A")));
    EXPECT_TRUE(w.EditSeparator1()->isSeparator());
    EXPECT_TRUE(w.EditSeparator2()->isSeparator());
    EXPECT_EQ(w.EditClear()->text(), QStringLiteral("&Delete"));

    // Triggering the action runs the same path as choosing File > Quit. The fixture's quit records
    // each request, and box records any message box shown.
    w.FileQuit()->trigger();
    EXPECT_EQ(quit.codes.size(), 1u) << "File > Quit asks the platform to quit";
    EXPECT_TRUE(box.shown.isEmpty());
}

// ---- Resource accessors -----------------------------------------------------

// A small 16-bit PCM mono WAV file.
QByteArray wavBytes()
{
    // Writes v least significant byte first, as WAV needs. For example, 44100 (0xAC44) becomes the
    // bytes 44 AC 00 00.
    auto u32 = [](QByteArray& b, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [](QByteArray& b, uint16_t v) {
        b.append(char(v & 0xFF));
        b.append(char(v >> 8));
    };
    // Eight 16-bit mono samples give a data chunk of 16 bytes.
    const uint32_t frames = 8;
    QByteArray b("RIFF");
    // The RIFF size counts what follows this field: "WAVE" (4), the fmt header (8), its body (16)
    // and the data header (8), which is 36, plus the 16 data bytes, for 52 in all.
    u32(b, 36 + frames * 2);
    b.append("WAVEfmt ");
    u32(b, 16);
    u16(b, 1);     // PCM
    u16(b, 1);     // mono
    u32(b, 44100); // rate
    // Byte rate is the sample rate times the block align: 44100 × 2 = 88200.
    u32(b, 44100 * 2);
    u16(b, 2);  // block align
    u16(b, 16); // bits
    b.append("data");
    u32(b, frames * 2);
    // The samples are 0, 100, …, 700, so the sound is small and never silent.
    for (uint32_t i = 0; i < frames; ++i)
        u16(b, uint16_t(i * 100));
    return b;
}

// Points the resource lookup at a fresh temporary folder for each test, so files can be added and
// removed while a slot is in use.
class ResourceLookupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        platform::setResourceRoot(folder.path());
    }
    // Clears the root again, so no later test looks in this folder, which is deleted with the
    // fixture.
    void TearDown() override { platform::setResourceRoot(QString()); }

    // A 4×3 PNG; its width of 4 is what the lookup test checks to confirm the file was really
    // read.
    void addPicture(const QString& name)
    {
        QImage image(4, 3, QImage::Format_ARGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(folder.filePath(name), "PNG"));
    }
    void addSound(const QString& name)
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(wavBytes());
    }

    QTemporaryDir folder;
};

// A picture slot looks again on every call while the picture is missing. Once found, the object is
// kept and the file is never read again.
TEST_F(ResourceLookupTest, MissingPictureIsLookedUpAgainUntilFound)
{
    platform::PictureSlot slot("late.png");
    EXPECT_EQ(slot.get(), nullptr);
    EXPECT_EQ(slot.get(), nullptr);
    addPicture(QStringLiteral("late.png"));
    platform::Picture* found = slot.get();
    ASSERT_NE(found, nullptr) << "the first call after the file was added finds it";
    EXPECT_EQ(found->Width(), 4);
    EXPECT_EQ(slot.get(), found) << "the same object from then on";
    ASSERT_TRUE(QFile::remove(folder.filePath(QStringLiteral("late.png"))));
    EXPECT_EQ(slot.get(), found) << "kept for the whole run, never looked up again";
}

// Ref equality here is object identity: the icon taken from the first call must equal a Ref built
// from a later call.
TEST_F(ResourceLookupTest, PictureFoundAtFirstCallKeepsItsIdentity)
{
    addPicture(QStringLiteral("go.png"));
    platform::PictureSlot slot("go.png");
    platform::Picture* first = slot.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), QStringLiteral("go.png"));
    // A picture set as an icon compares equal to the next result.
    platform::Ref<platform::Picture> icon = first;
    EXPECT_TRUE(icon == platform::Ref<platform::Picture>(slot.get()));
}

// Sounds differ from pictures: a miss on the first call is remembered, so a file added later is
// never seen by that slot.
TEST_F(ResourceLookupTest, MissingSoundStaysMissingEvenWhenAddedLater)
{
    sound::SoundSlot slot("hi.wav");
    EXPECT_EQ(slot.get(), nullptr);
    addSound(QStringLiteral("hi.wav"));
    EXPECT_EQ(slot.get(), nullptr) << "a sound is looked up once, on the first call";
    // The file itself is a good sound: a slot that looks for the first time finds it.
    sound::SoundSlot fresh("hi.wav");
    EXPECT_NE(fresh.get(), nullptr);
}

TEST_F(ResourceLookupTest, SoundFoundAtFirstCallIsTheSameObjectForTheRun)
{
    addSound(QStringLiteral("low.wav"));
    sound::SoundSlot slot("low.wav");
    sound::Sound* first = slot.get();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(QFile::remove(folder.filePath(QStringLiteral("low.wav"))));
    EXPECT_EQ(slot.get(), first);
}

// Two empty references compare equal even though they come from different names.
TEST_F(ResourceLookupTest, TwoMissingPicturesAreEqualEmptyReferences)
{
    platform::PictureSlot a("missing1.png");
    platform::PictureSlot b("missing2.png");
    const platform::Ref<platform::Picture> ra = a.get();
    const platform::Ref<platform::Picture> rb = b.get();
    EXPECT_TRUE(ra.isNil());
    EXPECT_TRUE(ra == rb);
}

// The lookup is case-sensitive: "cr.png" does not find "CR.png".
TEST_F(ResourceLookupTest, FileNamesKeepTheirLetterCase)
{
    addPicture(QStringLiteral("CR.png"));
    platform::PictureSlot lower("cr.png");
    platform::PictureSlot exact("CR.png");
    EXPECT_EQ(lower.get(), nullptr);
    EXPECT_NE(exact.get(), nullptr);
}

// The program's own accessors over its compiled-in resources.
TEST(ResourceAccessors, EveryAccessorFetchesTheFileOfItsName)
{
    // Sets drop duplicates, so the counts of 56 and 9 are counts of distinct names, and a repeated
    // name in a list would fail them.
    std::set<std::string> pictureNames, soundNames;
    for (const res::PictureEntry& p : res::pictureList)
        pictureNames.insert(std::string(p.name));
    for (std::string_view s : res::soundList)
        soundNames.insert(std::string(s));
    ASSERT_EQ(pictureNames.size(), 56u);
    ASSERT_EQ(soundNames.size(), 9u);

    std::set<std::string> seen;
    std::set<const platform::Picture*> objects;
    // For each accessor this checks that the picture exists, that it came from "<name>.png", and
    // that later calls return the same object. The set of pointers collected here is used for the
    // check below.
    for (const res::PictureAccessor& p : res::allPictures()) {
        seen.insert(p.name);
        const res::PictureRef pic = p.get();
        EXPECT_FALSE(pic.isNil()) << "picture " << p.name << " is missing";
        if (pic.isNil())
            continue;
        EXPECT_EQ(pic->name(), QString::fromLatin1(p.name) + QStringLiteral(".png"));
        EXPECT_TRUE(p.get() == pic) << p.name << ": the same object on every call";
        objects.insert(pic.get());
    }
    EXPECT_EQ(seen, pictureNames);
    // The number of distinct objects must equal the number of accessors, so no two accessors may
    // share one picture.
    EXPECT_EQ(objects.size(), res::allPictures().size()) << "each accessor has its own picture";

    std::set<std::string> seenSounds;
    for (const res::SoundAccessor& a : res::allSounds()) {
        seenSounds.insert(a.name);
        const res::SoundRef sound = a.get();
        EXPECT_FALSE(sound.isNil()) << "sound " << a.name << " is missing";
        if (sound.isNil())
            continue;
        EXPECT_EQ(sound->name(), QString::fromLatin1(a.name) + QStringLiteral(".wav"));
        EXPECT_TRUE(a.get() == sound) << a.name;
    }
    EXPECT_EQ(seenSounds, soundNames);
}

TEST(ResourceAccessors, IdentityOfTheStartButtonFaces)
{
    EXPECT_FALSE(res::go().isNil());
    EXPECT_TRUE(res::go() == res::go());
    EXPECT_FALSE(res::go() == res::stop());
    EXPECT_FALSE(res::go() == res::repeat());
    EXPECT_FALSE(res::stop() == res::repeat());
    EXPECT_FALSE(res::play() == res::smallstop());
}

// ---- Application object and its generator -----------------------------------

class ApplicationTest : public AppTest {};

TEST_F(ApplicationTest, AppIsTheVelvaneObject)
{
    Velvane* app = App();
    ASSERT_NE(app, nullptr);
    // The object App() returns is the process's QCoreApplication itself, not a second object.
    EXPECT_EQ(static_cast<QCoreApplication*>(app), QCoreApplication::instance());
}

TEST_F(ApplicationTest, OpenEventCreatesTheGenerator)
{
    // Dropping the generator makes randomizer() throw NilObjectException, which shows the open
    // event is what creates it.
    App()->Randomizer.reset();
    EXPECT_THROW(randomizer(), platform::NilObjectException) << "empty before the open event";
    App()->Event_Open();
    ASSERT_TRUE(App()->Randomizer != nullptr);
    EXPECT_EQ(&randomizer(), App()->Randomizer.get());
    // InRange includes both bounds.
    std::set<int64_t> drawn;
    // 400 draws over three values. The set of values drawn must be exactly {4, 5, 6}: both bounds
    // are reached and nothing falls outside them.
    for (int i = 0; i < 400; ++i) {
        const int64_t v = randomizer().InRange(4, 6);
        ASSERT_GE(v, 4);
        ASSERT_LE(v, 6);
        drawn.insert(v);
    }
    EXPECT_EQ(drawn, (std::set<int64_t>{4, 5, 6}));
}

TEST_F(ApplicationTest, OpeningTheWindowDrawsNoRandomNumber)
{
    // With one input device, opening the window also opens MIDI input, so that path is covered
    // too. The empty script records every draw in random.calls.
    midi.devices.resize(1); // one input device that opens
    platform::ScriptedRandom& random = scriptRandom({});
    Window1& w = openWindow();
    EXPECT_TRUE(random.calls.empty()) << "nothing is drawn before the first bar of the first test";
    // Nor by moving the tempo slider or repainting the idle canvases.
    w.Slider1->setValue(45);
    w.Canvas1->renderToImage();
    w.Canvas2->renderToImage();
    EXPECT_TRUE(random.calls.empty());
    EXPECT_TRUE(box.shown.isEmpty()) << box.shown.join(QStringLiteral(" | ")).toStdString();
}

} // namespace
