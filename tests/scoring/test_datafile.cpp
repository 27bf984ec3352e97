// The data file: written state reads back, damaged files load to sound
// values, a failed write keeps the old file, and the MIDI device line.
#include "platform/errors.h"
#include "platform/midi.h"
#include "platform/numbers.h"
#include "scoring/datafile.h"
#include "scoring/scramble.h"
#include "scoring_fixture.h"
#include "support/doubles/failing_rewrite.h"
#include "support/doubles/scripted_midi.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using scoringtest::ScoringFixture;

// Everything the file holds, with Window1.listenplay.
struct State {
    // The defaults are the state expected when nothing was loaded: tests compare against State()
    // right after Module1::initialise(), so these numbers must stay equal to what initialise
    // leaves in the globals.
    int64_t totaltests = 0, totalnotes = 0;
    double totalaccuracy = 0, correct = 0, almost = 0, miss = 0;
    bool midiinput = false;
    int64_t earlychange = 80;
    // listenplay has no Module1 global here; it travels as the bool that loaddata and savedata
    // take by reference.
    bool listenplay = true;
    int64_t tickspeed = 60;
    bool playmidinotes = false, reptest = false;

    // Aggregate initialisation is positional, so this list must follow the field order above;
    // reordering fields without reordering this list would silently swap values of the same type.
    static State now(bool listenplay)
    {
        return {Module1::totaltests, Module1::totalnotes,    Module1::totalaccuracy, Module1::correct,
                Module1::almost,     Module1::miss,          Module1::midiinput,     Module1::earlychange,
                listenplay,          Module1::tickspeed,     Module1::playmidinotes, Module1::reptest};
    }
    // Every field goes back into its global except listenplay, which callers hand to savedata
    // themselves (see save()).
    void apply() const
    {
        Module1::totaltests = totaltests;
        Module1::totalnotes = totalnotes;
        Module1::totalaccuracy = totalaccuracy;
        Module1::correct = correct;
        Module1::almost = almost;
        Module1::miss = miss;
        Module1::midiinput = midiinput;
        Module1::earlychange = earlychange;
        Module1::tickspeed = tickspeed;
        Module1::playmidinotes = playmidinotes;
        Module1::reptest = reptest;
    }
    // The defaulted comparison compares doubles exactly, so a round trip must give back
    // bit-identical values such as 0.1 + 0.2, not merely close ones.
    bool operator==(const State&) const = default;
};

// googletest finds PrintTo by argument-dependent lookup in this namespace and uses it to show both
// States when an EXPECT_EQ on them fails.
void PrintTo(const State& s, std::ostream* os)
{
    *os << "{tests " << s.totaltests << ", notes " << s.totalnotes << ", acc " << s.totalaccuracy << ", correct "
        << s.correct << ", almost " << s.almost << ", miss " << s.miss << ", midi " << s.midiinput
        << ", early " << s.earlychange << ", lp " << s.listenplay << ", tick " << s.tickspeed << ", pmn "
        << s.playmidinotes << ", rep " << s.reptest << "}";
}

// The values a program can hold, whatever the file said.
void expectSound(const State& s)
{
    // Counts may be any non-negative number, while the four percentages must be finite and within
    // 0 to 100.
    EXPECT_GE(s.totaltests, 0);
    EXPECT_GE(s.totalnotes, 0);
    for (double m : {s.totalaccuracy, s.correct, s.almost, s.miss}) {
        EXPECT_TRUE(std::isfinite(m));
        EXPECT_GE(m, 0);
        EXPECT_LE(m, 100);
    }
    // These ranges match the accepted edges in ValuesOutOfRangeKeepTheirInitialValue: tick speed
    // 20 and 80 pass while 19 and 81 fail, and early change 10 and 100 pass while 9 and 101 fail.
    EXPECT_GE(s.tickspeed, 20);
    EXPECT_LE(s.tickspeed, 80);
    EXPECT_GE(s.earlychange, 10);
    EXPECT_LE(s.earlychange, 100);
}

// The fixture supplies `dir`, the data folder the tests write into, and `fillers`, whose pushed
// counts the scrambler consumes one per line and whose `generators` counter the tests read.
class DataFile : public ScoringFixture {
protected:
    // The path follows whatever folder platform::setDataFolder last set, so tests that move the
    // folder change where this points.
    QString filePath() const { return platform::dataFilePath(scoring::datafilename); }

    // A failed ASSERT here returns only from this helper, not from the calling test, which then
    // goes on with whatever was or was not written.
    void writeBytes(const QByteArray& bytes) const
    {
        QFile f(filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    QByteArray readBytes() const { return readBytesOf(filePath()); }
    // A file that cannot be opened gives an empty array, so to callers a missing file and an empty
    // one look the same.
    static QByteArray readBytesOf(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Scrambled lines of these values, filler counts cycling through 0 to 9.
    QStringList scrambled(const QStringList& values)
    {
        // Each filler count is pushed just before its own encpw call, so line i gets count i % 10;
        // thirteen values get 0 to 9 and then 0, 1, 2.
        QStringList lines;
        for (qsizetype i = 0; i < values.size(); ++i) {
            fillers.push(i % 10);
            lines << scoring::encpw(values[i]);
        }
        return lines;
    }
    // The separator is also appended after the last line, so the file ends with a line break; for
    // example "\r\n" gives CRLF endings throughout.
    void writeValues(const QStringList& values, const char* eol = "\n")
    {
        writeBytes(scrambled(values).join(QString::fromLatin1(eol)).toLatin1() + eol);
    }

    // listenplay starts true, so a file that leaves it unset cannot be told apart from one that
    // sets it to true; ShortFileReadsMissingLinesAsEmpty starts from false to see the difference.
    State load()
    {
        bool listenplay = true;
        scoring::loaddata(listenplay);
        return State::now(listenplay);
    }
    // Thirteen counts are queued because savedata scrambles thirteen lines and each line takes
    // one.
    void save(bool listenplay)
    {
        fillers.pushRepeated(7, 13);
        scoring::savedata(listenplay);
    }
    // Decodes the file as the loader sees it, one plain value per stored line, in file order.
    QStringList fileValues() const
    {
        QStringList values;
        for (const QString& line : platform::readDataFileLines(scoring::datafilename))
            values << scoring::decpw(line);
        return values;
    }
};

// File order is tests, notes, accuracy, perfect, close, way off, MIDI word, early change,
// listen-play word, tick speed, play-notes word, device line, repeat word; the accuracy text is
// the decimal that parses back to 200.0 / 3.
const QStringList goodValues = {"3", "40", "66.66666666666667", "50", "25", "25", "notmidi",
                                "70", "notlp", "45", "pmn", "nf", "rep"};
// "notmidi" gives midiinput false, "notlp" gives listenplay false, and "pmn" and "rep" give true;
// the device line "nf" has no field in State.
const State goodState = {3, 40, 200.0 / 3, 50, 25, 25, false, 70, false, 45, true, true};

TEST_F(DataFile, NoFileChangesNothingAndCreatesNothing)
{
    // Besides leaving every value initial, the load must create neither the data file nor any
    // other entry in the folder.
    EXPECT_EQ(load(), State());
    EXPECT_FALSE(QFile::exists(filePath()));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

TEST_F(DataFile, WrittenStateReadsBack)
{
    // The last state needs more than 32 bits for its note count and 17 significant digits for 0.1
    // + 0.2 and 1.0 / 3, so a shorter number format would break the round trip.
    const std::vector<State> states = {
        State(),
        goodState,
        {1, 4, 100, 100, 0, 0, false, 10, true, 20, false, false},
        {123456789, 9876543210, 0.1 + 0.2, 1.0 / 3, 98.33333333333333, 1e-9, false, 100, false, 80, true,
         false},
    };
    for (const State& state : states) {
        state.apply();
        save(state.listenplay);
        // Resetting between save and load means any value that matches can only have come from the
        // file.
        Module1::initialise();
        EXPECT_EQ(load(), state);
    }
}

TEST_F(DataFile, WriteGivesThirteenScrambledLinesOfTheExpectedValues)
{
    Module1::totaltests = 3;
    Module1::totalnotes = 40;
    Module1::earlychange = 80;
    Module1::tickspeed = 60;
    Module1::reptest = true;
    save(true);

    const QByteArray bytes = readBytes();
    // The file must end with a line break, and each of its thirteen lines must hold only
    // upper-case hexadecimal digits.
    ASSERT_TRUE(bytes.endsWith('\n'));
    const QStringList lines = platform::readDataFileLines(scoring::datafilename);
    ASSERT_EQ(lines.size(), 13);
    for (const QString& line : lines)
        for (QChar c : line)
            EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')) << line.toStdString();
    // The flag words come from the globals and the argument: midiinput false gives "notmidi", the
    // argument true gives "lp", playmidinotes false gives "notpmn", no stream gives "nf" and
    // reptest true gives "rep"; zero percentages print as "0".
    EXPECT_EQ(fileValues(), QStringList({"3", "40", "0", "0", "0", "0", "notmidi", "80", "lp", "60", "notpmn",
                                         "nf", "rep"}));
    // datafilevalues must give exactly the plain lines that savedata scrambles, so the two cannot
    // drift apart.
    EXPECT_EQ(scoring::datafilevalues(true), fileValues());
}

TEST_F(DataFile, EachLineDrawsItsOwnFillerAndBothFilesReadAlike)
{
    goodState.apply();
    // The first save uses filler count 2 on every line, and the second uses the cycle 0 to 9 and
    // then 0, 1, 2, so the bytes differ while the values are the same.
    fillers.pushRepeated(2, 13);
    scoring::savedata(false);
    const QByteArray first = readBytes();
    for (int i = 0; i < 13; ++i)
        fillers.push(i % 10);
    scoring::savedata(false);
    const QByteArray second = readBytes();
    EXPECT_NE(first, second);
    EXPECT_EQ(*fillers.generators, 26); // one fresh generator per line

    Module1::initialise();
    const State fromSecond = load();
    // The first file is put back, and loading it must give the same state as the second, so the
    // filler count never reaches the decoded values.
    writeBytes(first);
    Module1::initialise();
    EXPECT_EQ(load(), fromSecond);
    EXPECT_EQ(fromSecond, goodState);
}

TEST_F(DataFile, ReadingDrawsNoRandomNumber)
{
    writeValues(goodValues);
    // The counter is read just before the load, so the writeValues setup does not count toward the
    // comparison.
    const int before = *fillers.generators;
    load();
    EXPECT_EQ(*fillers.generators, before);
}

TEST_F(DataFile, OnlyTheFirstThirteenLinesCountAndTheNextWriteLeavesThirteen)
{
    QStringList values = goodValues;
    // Three extra lines follow the thirteen; had they been read, "999" and "midi" would have
    // changed the result.
    values << "999" << "midi" << "1";
    writeValues(values);
    EXPECT_EQ(load(), goodState);
    save(false);
    // The next save rewrites the whole file, so the extra lines are gone afterwards.
    EXPECT_EQ(platform::readDataFileLines(scoring::datafilename).size(), 13);
}

TEST_F(DataFile, ShortFileReadsMissingLinesAsEmpty)
{
    Module1::earlychange = 33; // kept: an empty line leaves it
    Module1::tickspeed = 44;
    Module1::midiinputpos = true;
    Module1::midiinput = true;
    Module1::playmidinotes = true;
    Module1::reptest = true;
    writeValues(goodValues.mid(0, 6));
    // Starting from false shows that an empty listen-play line sets listenplay to true rather than
    // leaving it alone.
    bool listenplay = false;
    scoring::loaddata(listenplay);
    // An empty line keeps early change and tick speed at their earlier values (33 and 44), turns
    // MIDI input off even though MIDI is possible, and switches play-notes and repeat off.
    const State expected = {3, 40, 200.0 / 3, 50, 25, 25, false, 33, true, 44, false, false};
    EXPECT_EQ(State::now(listenplay), expected);
}

TEST_F(DataFile, NumbersAreTruncatedTowardZero)
{
    QStringList values = goodValues;
    // Each value is truncated toward zero: 7.9 gives 7 and 12.99 gives 12; 55.7 gives 55, inside
    // the early-change range, and 45.5 gives 45, inside the tick-speed range.
    values[0] = "7.9";
    values[1] = "12.99";
    values[7] = "55.7";
    values[9] = "45.5";
    writeValues(values);
    const State s = load();
    EXPECT_EQ(s.totaltests, 7);
    EXPECT_EQ(s.totalnotes, 12);
    EXPECT_EQ(s.earlychange, 55);
    EXPECT_EQ(s.tickspeed, 45);
}

// Only the exact lower-case words count. Upper case, a trailing space, an empty line or garbage
// all give the defaults: MIDI input off, listen-play on, play-notes off and repeat off.
TEST_F(DataFile, FlagWordsAndAnythingElse)
{
    struct Case {
        QString line7, line9, line11, line13;
        // midiinputpos is whether MIDI is possible in this run; the word "midi" turns MIDI input
        // on only when it is true (first case against second).
        bool midiinputpos;
        bool midiinput, listenplay, playmidinotes, reptest;
    };
    const std::vector<Case> cases = {
        {"midi", "lp", "pmn", "rep", true, true, true, true, true},
        {"midi", "notlp", "notpmn", "norep", false, false, false, false, false},
        {"notmidi", "", "", "", true, false, true, false, false},
        {"MIDI", "NOTLP", "PMN", "REP", true, false, true, false, false},
        {"midi ", "notlp ", "pmn ", "rep ", true, false, true, false, false},
        {"garbage", "garbage", "garbage", "garbage", true, false, true, false, false},
    };
    for (const auto& c : cases) {
        Module1::initialise();
        Module1::midiinputpos = c.midiinputpos; // no stream: the device line must not crash
        QStringList values = goodValues;
        values[6] = c.line7;
        values[8] = c.line9;
        values[10] = c.line11;
        values[12] = c.line13;
        writeValues(values);
        const State s = load();
        EXPECT_EQ(s.midiinput, c.midiinput) << c.line7.toStdString();
        EXPECT_EQ(s.listenplay, c.listenplay) << c.line9.toStdString();
        EXPECT_EQ(s.playmidinotes, c.playmidinotes) << c.line11.toStdString();
        EXPECT_EQ(s.reptest, c.reptest) << c.line13.toStdString();
    }
}

// A value outside its range, a negative count, an infinite number ("1e400" overflows a double) or
// text that is no number leaves that global at its initial value, while the other twelve lines
// still load.
TEST_F(DataFile, ValuesOutOfRangeKeepTheirInitialValue)
{
    struct Case {
        int line; // 1-based
        QString value;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {10, "0", false},   {10, "19", false},  {10, "81", false},  {10, "-60", false},
        {10, "1e400", false}, {10, "20", true}, {10, "80", true},   {10, "abc", false},
        {8, "9", false},    {8, "101", false},  {8, "0", false},    {8, "10", true},
        {8, "100", true},   {1, "-3", false},   {1, "1e400", false}, {1, "0", true},
        {2, "-0.5", false}, {3, "-1", false},   {3, "100.5", false}, {3, "1e400", false},
        {4, "100", true},   {5, "0", true},     {6, "-1e400", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("line " + std::to_string(c.line) + " " + c.value.toStdString());
        Module1::initialise();
        QStringList values = goodValues;
        values[c.line - 1] = c.value;
        writeValues(values);
        // Each row starts from goodState and changes only the field its line feeds, so a stray
        // effect on any other field fails the comparison.
        State expected = goodState;
        State initial;
        switch (c.line) {
        case 1: expected.totaltests = c.accepted ? 0 : initial.totaltests; break;
        case 2: expected.totalnotes = initial.totalnotes; break;
        case 3: expected.totalaccuracy = initial.totalaccuracy; break;
        case 4: expected.correct = 100; break;
        case 5: expected.almost = 0; break;
        case 6: expected.miss = initial.miss; break;
        // An accepted value is converted as the loader does, parsed with Val and truncated, so
        // "10" gives 10; a rejected one stays at 80, the initial early change, just as tick speed
        // stays at 60 below.
        case 8: expected.earlychange = c.accepted ? platform::TruncToInt64(platform::Val(c.value)) : 80; break;
        case 10: expected.tickspeed = c.accepted ? platform::TruncToInt64(platform::Val(c.value)) : 60; break;
        }
        const State s = load();
        EXPECT_EQ(s, expected);
        expectSound(s);
    }
}

TEST_F(DataFile, DamagedFilesLoadToSoundValues)
{
    const QStringList good = scrambled(goodValues);
    // The fixed seed makes the 4000 noise bytes the same on every run, so a failure can be
    // repeated.
    std::mt19937 gen(7);
    QByteArray noise;
    for (int i = 0; i < 4000; ++i)
        noise += static_cast<char>(gen() % 256);

    struct Case {
        const char* name;
        QByteArray bytes;
        bool readsAsGood; // every value as written
        bool readsAsInitial;
    };
    // When a case has neither flag, only the soundness of the values is checked, because what
    // damaged lines decode to is not pinned down.
    const std::vector<Case> cases = {
        {"empty", "", false, true},
        {"only line breaks", "\n\n\n\n\n\n\n\n\n\n\n\n\n\n", false, true},
        {"crlf endings", good.join("\r\n").toLatin1() + "\r\n", true, false},
        {"lone cr endings", good.join("\r").toLatin1() + "\r", true, false},
        {"no final line break", good.join("\n").toLatin1(), true, false},
        {"garbage lines", "hello world\nZZZZ\n!!\n3A\n\t\t\n--\n+\n.\n1e400\nmidi\n\n\xff\xfe\n\x01\x02", false,
         true},
        {"huge first line", QByteArray(1, '3') + QByteArray(100000, '3') + "\n" + good.mid(1).join("\n").toLatin1(),
         false, false},
        {"huge digit lines", (QByteArray(1, 'A') + QByteArray(100000, 'F') + "\n").repeated(13), false, false},
        {"bytes that are not text", noise, false, false},
        {"truncated mid-line", good.join("\n").toLatin1().left(60), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Module1::initialise();
        writeBytes(c.bytes);
        State s;
        // Damaged content must never throw; throwing is reserved for paths that cannot be read at
        // all (next test).
        ASSERT_NO_THROW(s = load());
        expectSound(s);
        if (c.readsAsGood) {
            EXPECT_EQ(s, goodState);
        }
        if (c.readsAsInitial) {
            EXPECT_EQ(s, State());
        }
    }
}

TEST_F(DataFile, AFileThatCannotBeReadThrowsAndChangesNothing)
{
    // Each must end the read at once (no blocking, no reading without end)
    // with a message that names the file and the reason.
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
        const char* reason;
    };
    // Each case puts something that is not a readable file at the data path; a link to /dev/zero
    // would give endless bytes to a read that did not stop.
    const Case cases[] = {
        {"folder", [](const QString& p) { QDir().mkdir(p); }, "folder"},
        {"named pipe", [](const QString& p) { ::mkfifo(QFile::encodeName(p).constData(), 0600); }, "named pipe"},
        {"link to an endless device", [](const QString& p) { QFile::link(QStringLiteral("/dev/zero"), p); },
         "device"},
        {"link that leads nowhere", [](const QString& p) { QFile::link(p + QStringLiteral(".gone"), p); },
         "No such file"},
        {"link to a folder",
         [this](const QString& p) {
             QDir().mkdir(dir.filePath(QStringLiteral("folder")));
             QFile::link(dir.filePath(QStringLiteral("folder")), p);
         },
         "folder"},
        {"link to a named pipe",
         [this](const QString& p) {
             ::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0600);
             QFile::link(dir.filePath(QStringLiteral("pipe")), p);
         },
         "named pipe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // QDir::System is needed to list pipes and dangling links, and both remove and rmdir are
        // tried because the entry may be a file, a link or a folder.
        for (const QString& name : QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
            QFile::remove(dir.filePath(name));
            QDir().rmdir(dir.filePath(name));
        }
        c.make(filePath());
        bool listenplay = false;
        try {
            scoring::loaddata(listenplay);
            ADD_FAILURE() << c.what << " was read";
        } catch (const platform::IOException& e) {
            // The message must name both the path and the reason; e is a platform::IOException and
            // carries message().
            EXPECT_TRUE(e.message().contains(filePath())) << e.what();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.reason))) << e.what();
        }
        // Nothing is assigned through the reference and no global moves, even though the throw
        // happens partway through loaddata.
        EXPECT_FALSE(listenplay);
        EXPECT_EQ(State::now(true), State()) << c.what;
    }
}

TEST_F(DataFile, AHugeFileReadsItsFirstThirteenLinesOnly)
{
    // 200 MB behind the 13 lines (sparse: the test writes none of it).
    writeValues(goodValues);
    // truncate extends the file with a hole to 200 MiB (209715200 bytes) of zero bytes after the
    // thirteen lines, so the load must stop at the thirteenth line and never read to the end.
    ASSERT_EQ(::truncate(QFile::encodeName(filePath()).constData(), 200LL * 1024 * 1024), 0);
    EXPECT_EQ(load(), goodState);
}

// Only a name made of the data file's name plus the program's own save prefix, last changed an
// hour ago, may be deleted. User backups, lookalike random names and a two-second-old save still
// in progress stay with their content.
TEST_F(DataFile, OnlyTheProgramsOwnStaleLeftoversGoAtAStartOrASave)
{
    struct Case {
        const char* name;
        qint64 ageSeconds;
        bool removed;
    };
    const Case cases[] = {
        {"mydata.txt.backup", 3600, false},
        {"mydata.txt.241210", 3600, false},
        {"mydata.txt.bak", 3600, false},
        {"mydata.txt.old", 3600, false},
        {"mydata.txt.aB3xY9", 3600, false}, // a user's file that looks like a temporary one
        {"mydata.txt.velvane-save-aB3xY9", 3600, true}, // the program's save cut short an hour ago
        {"mydata.txt.velvane-save-Qw12Er", 2, false},    // another copy's save under way
    };
    auto plant = [&] {
        for (const Case& c : cases) {
            const QString path = dir.path() + "/" + c.name;
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(c.name), qint64(std::strlen(c.name)));
            ASSERT_TRUE(f.flush()); // a later flush would make it new again
            // Setting the time after the flush backdates each file to its case's age.
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-c.ageSeconds),
                                      QFileDevice::FileModificationTime));
        }
    };
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const Case& c : cases) {
            QFile f(dir.path() + "/" + c.name);
            if (c.removed) {
                EXPECT_FALSE(f.exists()) << c.name << " was left";
            } else {
                ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.name << " was removed";
                EXPECT_EQ(f.readAll(), QByteArray(c.name));
            }
        }
    };

    plant(); // with no data file beside it
    // Leftovers are planted before a start with no data file, before a start with one, and before
    // a save, and each of the three must clean them the same way.
    EXPECT_EQ(load(), State());
    check("start without a data file");

    writeValues(goodValues);
    plant();
    EXPECT_EQ(load(), goodState);
    check("start");

    plant();
    save(true);
    check("save");
    // The reload must give back the globals just saved with listenplay true, so the cleanup did
    // not disturb the save.
    EXPECT_EQ(load(), State::now(true));
}

TEST_F(DataFile, AFailedSaveTellsTheTerminalWhichFileAndWhy)
{
    struct Case {
        const char* what;
        std::function<void()> breakIt;
        QString reason;
    };
    // blocker becomes a regular file, so a data folder placed beneath it cannot be created and the
    // save fails with ENOTDIR.
    const QString blocker = dir.path() + QStringLiteral("/blocker");
    const Case cases[] = {
        {"the disk fails", [] { platform::testing::failNextRewrite(); }, QStringLiteral("simulated failure")},
        {"the folder cannot be made",
         [&] {
             QFile f(blocker);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // The data folder now lies under a file, so filePath() here points inside the
             // blocker.
             platform::setDataFolder(blocker + QStringLiteral("/Velvane"));
         },
         QStringLiteral("Not a directory")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.breakIt();
        // The queued counts match what save() queues, but savedata is called directly so the
        // expected throw can be checked.
        fillers.pushRepeated(0, 13);
        ::testing::internal::CaptureStderr();
        EXPECT_THROW(scoring::savedata(true), platform::IOException);
        const QString said = QString::fromStdString(::testing::internal::GetCapturedStderr());
        // Exactly one line must reach standard error, ending in ": " and the reason, and that line
        // must name the path.
        EXPECT_EQ(said.count(QLatin1Char('\n')), 1) << said.toStdString();
        EXPECT_TRUE(said.endsWith(QLatin1Char('\n')));
        EXPECT_TRUE(said.contains(filePath())) << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String(": ") + c.reason + QLatin1Char('\n'))) << said.toStdString();
        // Restoring the folder lets the next case, and the final quiet save, start from the
        // working data folder.
        platform::setDataFolder(dir.path());
    }

    // A save that works says nothing.
    ::testing::internal::CaptureStderr();
    save(true);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(DataFile, ARealWriteErrorLeavesTheOldFileByteForByteAndIsReported)
{
    // A save of the real program code in a process of its own whose file-size
    // limit stops the write short, with SIGXFSZ at its default: the process
    // must not end by it. The smallest data file the helper can write is 101
    // bytes.
    goodState.apply();
    // The file saved here is at least 102 bytes, more than every limit below, so each limited
    // write is cut off before it can finish.
    save(goodState.listenplay);
    const QByteArray old = readBytes();
    ASSERT_GT(old.size(), 101);

    // Limits 0, 1, 64 and 100 bytes stop the write at different points, all below the 101-byte
    // minimum, so none of them can produce a whole file.
    for (const rlim_t limit : {rlim_t(0), rlim_t(1), rlim_t(64), rlim_t(100)}) {
        SCOPED_TRACE("file-size limit " + std::to_string(limit));
        QProcess helper;
        // The modifier runs in the child between fork and exec. Resource limits and a default
        // signal disposition both survive the exec, so the helper starts with the limit in place
        // and with SIGXFSZ able to kill it.
        helper.setChildProcessModifier([limit] {
            const rlimit l{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &l);
            ::signal(SIGXFSZ, SIG_DFL); // as a shell hands it down
        });
        helper.start(QStringLiteral(VELVANE_WRITE_DATAFILE), {dir.path(), QStringLiteral("totaltests=9")});
        ASSERT_TRUE(helper.waitForFinished(30000));
        const QString said = QString::fromLocal8Bit(helper.readAllStandardError());
        // With SIGXFSZ at its default, exceeding the limit would kill the helper, so a normal exit
        // proves the save handled the failed write and reported it with exit code 1.
        EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit) << "ended by a signal";
        EXPECT_EQ(helper.exitCode(), 1) << "the save was not reported as failed\n" << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("Velvane: the statistics were not saved: cannot write ") + filePath() +
                                  QStringLiteral(": File too large\n")))
            << said.toStdString();
        EXPECT_EQ(readBytes(), old);
        // Hidden entries are listed too, so any temporary file left over from the cut-off write
        // fails this check.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{scoring::datafilename});
    }

    // Without the limit the same helper saves.
    QProcess helper;
    // The same arguments with no limit must succeed, which shows the failures above came from the
    // limit alone.
    helper.start(QStringLiteral(VELVANE_WRITE_DATAFILE), {dir.path(), QStringLiteral("totaltests=9")});
    ASSERT_TRUE(helper.waitForFinished(30000));
    EXPECT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().toStdString();
    Module1::initialise();
    EXPECT_EQ(load().totaltests, 9);
}

// The data file's mode as lstat sees it, or -1 when the name is not there.
int modeOf(const QString& path)
{
    struct stat info {};
    // lstat does not follow links, so a link at the path reports its own type and S_ISLNK can see
    // it.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode) : -1;
}

TEST_F(DataFile, ASaveKeepsTheFilesModeBitsExactly)
{
    // The suite runs as root, for whom every one of these can be written: the
    // bits themselves are checked. A file made by the first save is the
    // owner's only.
    goodState.apply();
    save(true);
    // Only the permission bits are checked here; a file made by the first save gets 0600.
    EXPECT_EQ(modeOf(filePath()) & 07777, 0600);
    // The list includes read-only modes, other-readable modes, an executable mode and setgid
    // (02640), and each must come back exactly after a save that replaces the file.
    for (const int mode : {0444, 0400, 0640, 0604, 0664, 0666, 0755, 02640}) {
        SCOPED_TRACE(testing::Message() << std::oct << mode);
        ASSERT_EQ(::chmod(QFile::encodeName(filePath()).constData(), mode_t(mode)), 0);
        Module1::totaltests += 1;
        save(true);
        // Comparing the whole mode with S_IFREG also fails if the save left a link or anything
        // else that is not a regular file at the path.
        EXPECT_EQ(modeOf(filePath()), S_IFREG | mode);
        Module1::initialise();
        EXPECT_EQ(load().totaltests, goodState.totaltests + 1) << "not saved";
        // Putting goodState back after each mode means every iteration saves goodState.totaltests
        // + 1, which is 4.
        goodState.apply();
    }
}

TEST_F(DataFile, ASaveThroughALinkReplacesTheFileItLeadsToAndKeepsTheLink)
{
    // mydata.txt pointing into a synced folder, by a relative link, an
    // absolute one and a link to a link; the file there keeps its mode and
    // the save's leftovers are looked for beside it.
    struct Case {
        const char* what;
        QString linkText; // relative to the data folder
        bool chained;
    };
    const Case cases[] = {
        {"relative link", QStringLiteral("synced/stats.txt"), false},
        {"absolute link", QString(), false},
        {"link to a link", QStringLiteral("hop"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString synced = dir.filePath(QStringLiteral("synced"));
        QDir(synced).removeRecursively();
        QFile::remove(filePath());
        QFile::remove(dir.filePath(QStringLiteral("hop")));
        ASSERT_TRUE(QDir().mkdir(synced));
        const QString target = synced + QStringLiteral("/stats.txt");
        // An empty linkText stands for the absolute path of the target, so one case covers the
        // absolute link.
        const QString text = c.linkText.isEmpty() ? target : c.linkText;
        goodState.apply();
        save(true);
        // The file just saved becomes the link's target inside synced, and the data path is then
        // free for the link.
        ASSERT_TRUE(QFile::rename(filePath(), target));
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
        if (c.chained) {
            // hop is itself a relative link to synced/stats.txt, and the data path links to hop,
            // giving two hops to the real file.
            ASSERT_EQ(::symlink("synced/stats.txt", QFile::encodeName(dir.filePath(QStringLiteral("hop"))).constData()), 0);
        }
        ASSERT_EQ(::symlink(QFile::encodeName(text).constData(), QFile::encodeName(filePath()).constData()), 0);
        // The link's target is captured before the save, so afterwards the link can be checked to
        // lead to the same place.
        const QString linkTarget = QFileInfo(filePath()).symLinkTarget();

        // A save cut short an hour ago left its temporary file beside the target.
        const QString leftover = target + QStringLiteral(".velvane-save-aB3xY9");
        {
            QFile f(leftover);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("half");
            ASSERT_TRUE(f.flush());
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600),
                                      QFileDevice::FileModificationTime));
        }
        Module1::totaltests = 77;
        save(true);
        // The data path must still be a link after the save, the file behind it must keep mode
        // 0640, and the hour-old leftover beside the target must be gone.
        EXPECT_TRUE(S_ISLNK(modeOf(filePath()))) << "the link was replaced";
        EXPECT_EQ(QFileInfo(filePath()).symLinkTarget(), linkTarget);
        EXPECT_EQ(modeOf(target), S_IFREG | 0640);
        EXPECT_EQ(QDir(synced).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{QStringLiteral("stats.txt")});
        // With QDir::Name sorting, "hop" sorts before "mydata.txt", which is why it is prepended
        // in the chained case.
        QStringList expected{QStringLiteral("mydata.txt"), QStringLiteral("synced")};
        if (c.chained)
            expected.prepend(QStringLiteral("hop"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
                  expected);
        Module1::initialise();
        EXPECT_EQ(load().totaltests, 77);
    }
}

// mydata.txt linked to a file on another file system (a synced or mounted
// folder): the save's temporary file must lie beside the target, since a
// rename cannot cross file systems. The other file system is a small tmpfs,
// mounted in a mount namespace of the test's own, where the save runs.
TEST_F(DataFile, ASaveThroughALinkToAnotherFileSystemReplacesTheFileThere)
{
    // Without unshare or root, no private mount namespace can hold the tmpfs, so the test is
    // skipped.
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty() || ::geteuid() != 0)
        GTEST_SKIP() << "needs unshare and root to mount a tmpfs of the test's own";
    const QString mounted = dir.filePath(QStringLiteral("elsewhere"));
    const QString data = dir.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(mounted));
    ASSERT_TRUE(QDir().mkpath(data));
    // $1 is the mount point, $2 the data folder, $3 the writing helper and $4 the reading helper;
    // exit 77 marks a failed mount, and the output must list a single entry on each side plus the
    // first stored value.
    const char* script = R"sh(
        mount -t tmpfs -o size=1m velvane-test "$1" || exit 77
        # The file there, then the link to it.
        "$3" "$1" totaltests=5 || exit 1
        ln -s "$1/mydata.txt" "$2/mydata.txt" || exit 1
        "$3" "$2" totaltests=77 || { echo "the save through the link failed"; exit 10; }
        [ -L "$2/mydata.txt" ] || { echo "the link was replaced"; exit 11; }
        echo "there: $(ls -A "$1" | tr '\n' ' ')"
        echo "here: $(ls -A "$2" | tr '\n' ' ')"
        "$4" "$1" | grep '^line1='
    )sh";
    QProcess helper;
    // Standard output and standard error are merged, so the script's echo lines and any error
    // messages all end up in `said`.
    helper.setProcessChannelMode(QProcess::MergedChannels);
    // Private propagation keeps the tmpfs inside the new namespace, and the second "sh" becomes
    // $0, so the four paths arrive as $1 to $4.
    helper.start(unshare, {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                         QStringLiteral("sh"), QStringLiteral("-c"), QString::fromLatin1(script), QStringLiteral("sh"),
                         mounted, data, QStringLiteral(VELVANE_WRITE_DATAFILE), QStringLiteral(VELVANE_READ_DATAFILE)});
    ASSERT_TRUE(helper.waitForFinished(60000));
    const QString said = QString::fromLocal8Bit(helper.readAll());
    // Exit 77 from the script means the mount failed; that is an environment limit, so the test is
    // skipped.
    if (helper.exitCode() == 77)
        GTEST_SKIP() << "no tmpfs could be mounted here: " << said.toStdString();
    EXPECT_EQ(helper.exitCode(), 0) << said.toStdString();
    EXPECT_EQ(said.toStdString(), "there: mydata.txt \nhere: mydata.txt \nline1=77\n")
        << "the new content lies beside the target, the link stays, nothing is left over";
}

TEST_F(DataFile, WhatCannotBeReplacedAtSaveTimeStaysAsItIsAndTheSaveSaysWhy)
{
    // Put in place of the data file while the program runs, after the start
    // read it.
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
        const char* reason;
        mode_t kind; // what must still be there
    };
    // Each entry is put in place after a successful load, and the save must neither replace it nor
    // leave anything beside it.
    const Case cases[] = {
        {"named pipe", [](const QString& p) { ::mkfifo(QFile::encodeName(p).constData(), 0600); },
         "it is a named pipe, not a file", S_IFIFO},
        {"folder", [](const QString& p) { QDir().mkdir(p); }, "it is a folder, not a file", S_IFDIR},
        {"link that leads nowhere", [](const QString& p) { QFile::link(p + QStringLiteral(".gone"), p); },
         "No such file or directory", S_IFLNK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeValues(goodValues);
        ASSERT_EQ(load(), goodState);
        // The regular file that just loaded is removed so that the replacement can take its path.
        ASSERT_TRUE(QFile::remove(filePath()));
        c.make(filePath());
        Module1::totaltests = 4;
        fillers.pushRepeated(0, 13);
        ::testing::internal::CaptureStderr();
        EXPECT_THROW(scoring::savedata(true), platform::IOException);
        const std::string said = ::testing::internal::GetCapturedStderr();
        // The whole of standard error is pinned down: the fixed prefix, the path and the reason,
        // all on a single line.
        EXPECT_EQ(said, "Velvane: the statistics were not saved: cannot write " + filePath().toStdString() + ": "
                            + c.reason + "\n");
        EXPECT_EQ(modeOf(filePath()) & S_IFMT, int(c.kind)) << "replaced";
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                  QStringList{scoring::datafilename});
        // Both rmdir and remove are tried because the entry may be a folder, a pipe or a link.
        QDir().rmdir(filePath());
        QFile::remove(filePath());
        Module1::initialise();
    }
}

TEST_F(DataFile, AReadOnlyFileIsNotReplacedForANormalUser)
{
    // Root may write a 0444 file, so the save runs as the unprivileged user
    // nobody, in a folder that user may write (the rename would go through).
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty() || ::geteuid() != 0)
        GTEST_SKIP() << "needs setpriv and root to run a save as the user nobody";
    // 65534 is the uid and gid given to setpriv below.
    constexpr uid_t nobody = 65534;
    QTemporaryDir shared(QDir::tempPath() + QStringLiteral("/velvane-nobody-XXXXXX"));
    ASSERT_TRUE(shared.isValid());
    // The folder is open to everyone, so the user nobody could create a temporary file and rename
    // it over the data file; only the file's own mode should stop the save.
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 0777), 0);
    platform::setDataFolder(shared.path());
    goodState.apply();
    save(true);
    const QString path = platform::dataFilePath(scoring::datafilename);
    const QByteArray path8 = QFile::encodeName(path);
    // The file belongs to nobody, so its mode bits, not root's privileges, decide whether a write
    // is allowed.
    ASSERT_EQ(::chown(path8.constData(), nobody, nobody), 0);
    auto runAsNobody = [&] {
        QProcess helper;
        helper.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                               QStringLiteral("--clear-groups"), QStringLiteral(VELVANE_WRITE_DATAFILE),
                               shared.path(), QStringLiteral("totaltests=9")});
        EXPECT_TRUE(helper.waitForFinished(30000));
        return std::make_pair(helper.exitCode(), QString::fromLocal8Bit(helper.readAllStandardError()));
    };
    // The helper itself must be reachable for that user.
    ASSERT_EQ(::chmod(path8.constData(), 0644), 0);
    // A first run at 0644 must succeed; if the user cannot run the helper at all here, the test is
    // skipped rather than failed.
    const auto [writable, why] = runAsNobody();
    if (writable != 0) {
        GTEST_SKIP() << "the user nobody cannot run the save here: " << why.toStdString();
    }
    Module1::initialise();
    ASSERT_EQ(load().totaltests, 9);
    const QByteArray old = readBytesOf(path);

    // At 0444 the owner may not write the file, and the save must not get round that by renaming a
    // new file over it.
    ASSERT_EQ(::chmod(path8.constData(), 0444), 0);
    const auto [status, said] = runAsNobody();
    EXPECT_EQ(status, 1) << "a read-only file was replaced";
    EXPECT_TRUE(said.startsWith(QStringLiteral("Velvane: the statistics were not saved: cannot write ") + path
                                + QStringLiteral(": Permission denied\n")))
        << said.toStdString();
    // The bytes, the mode and the folder listing stay as they were, so the refusal left nothing
    // behind.
    EXPECT_EQ(readBytesOf(path), old);
    EXPECT_EQ(modeOf(path), S_IFREG | 0444);
    EXPECT_EQ(QDir(shared.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{scoring::datafilename});
}

TEST_F(DataFile, FailedWriteLeavesTheOldFileAndThrows)
{
    goodState.apply();
    save(goodState.listenplay);
    const QByteArray old = readBytes();

    Module1::totaltests = 4;
    Module1::tickspeed = 30;
    // The test double makes the next rewrite fail; totaltests 4 and tickspeed 30 must then never
    // reach the file.
    platform::testing::failNextRewrite();
    fillers.pushRepeated(0, 13);
    EXPECT_THROW(scoring::savedata(true), platform::IOException);
    EXPECT_EQ(readBytes(), old);

    Module1::initialise();
    // The reload gives goodState, not 4 and 30, so the old file stayed whole.
    EXPECT_EQ(load(), goodState);
}

TEST_F(DataFile, TotalsLabelTexts)
{
    Module1::totaltests = 12;
    Module1::totalnotes = 345;
    // Percentages show at most two decimals with trailing zeros dropped: 200.0 / 3 shows as 66.67,
    // 0.5 as 0.5 and 100 as 100.
    Module1::totalaccuracy = 200.0 / 3;
    Module1::correct = 12.345;
    Module1::almost = 0.5;
    Module1::miss = 100;
    const scoring::TotalsTexts t = scoring::totalslabels();
    EXPECT_EQ(t.ttestslabel, QStringLiteral("Number of tests 12"));
    EXPECT_EQ(t.tnoteslabel, QStringLiteral("Notes played 345"));
    EXPECT_EQ(t.tacclabel, QStringLiteral("Accuracy 66.67%"));
    EXPECT_EQ(t.thitslabel, QStringLiteral("Perfect hits 12.35%"));
    EXPECT_EQ(t.tnearlabel, QStringLiteral("Pretty close hits 0.5%"));
    EXPECT_EQ(t.tmisslabel, QStringLiteral("Way off hits 100%"));

    // After initialise every label shows a plain 0, with no decimals.
    Module1::initialise();
    const scoring::TotalsTexts zero = scoring::totalslabels();
    EXPECT_EQ(zero.ttestslabel, QStringLiteral("Number of tests 0"));
    EXPECT_EQ(zero.tnoteslabel, QStringLiteral("Notes played 0"));
    EXPECT_EQ(zero.tacclabel, QStringLiteral("Accuracy 0%"));
    EXPECT_EQ(zero.thitslabel, QStringLiteral("Perfect hits 0%"));
    EXPECT_EQ(zero.tnearlabel, QStringLiteral("Pretty close hits 0%"));
    EXPECT_EQ(zero.tmisslabel, QStringLiteral("Way off hits 0%"));
}

// --- The device line ---------------------------------------------------

// Records every open with its buffer size.
class RecordingMidi : public platform::ScriptedMidiBackend {
public:
    // Records each open as (device id, buffer size) before the scripted backend handles it, so
    // tests can check what the loader opened and with which buffer.
    int openInput(int id, int bufferSize, void** handle) override
    {
        opens.emplace_back(id, bufferSize);
        return ScriptedMidiBackend::openInput(id, bufferSize, handle);
    }
    std::vector<std::pair<int, int>> opens;
};

class DeviceLine : public DataFile {
protected:
    void SetUp() override
    {
        DataFile::SetUp();
        // The stream code reaches the scripted backend, which offers four devices, through
        // setMidiBackend.
        midi.devices.resize(4);
        platform::setMidiBackend(&midi);
    }
    void TearDown() override
    {
        DataFile::TearDown(); // drops the stream first
        // The backend is unset only after the base TearDown, so no stream still refers to the
        // scripted backend when it is gone.
        platform::setMidiBackend(nullptr);
    }
    // What the main window's opening leaves: a stream open on `device`.
    void openStreamOn(int device)
    {
        // Opens a stream on `device` with a buffer of 100, then clears the record so only opens
        // made by the loader are counted.
        Module1::s = std::make_shared<platform::PortMidiStreamMBS>();
        ASSERT_EQ(Module1::s->OpenInput(device, 100), 0);
        Module1::midiinputpos = true;
        midi.opens.clear();
    }
    // Returns the decoded twelfth line, or an empty string if the file has fewer lines.
    QString writtenDeviceLine(bool midiinput)
    {
        Module1::midiinput = midiinput;
        save(true);
        return fileValues().value(11);
    }
    void writeFile(const QString& line7, const QString& line12)
    {
        QStringList values = goodValues;
        values[6] = line7;
        values[11] = line12;
        writeValues(values);
    }

    RecordingMidi midi;
};

TEST_F(DeviceLine, WrittenFromTheStreamsDevice)
{
    // The device line holds the stream's device id whenever MIDI is possible and the stream is
    // open, whatever the input method is. It holds "nf" when the stream is closed or MIDI is
    // impossible.
    EXPECT_EQ(writtenDeviceLine(false), QStringLiteral("nf")); // no MIDI possible, no stream

    openStreamOn(2);
    EXPECT_EQ(writtenDeviceLine(true), QStringLiteral("2"));
    EXPECT_EQ(fileValues().value(6), QStringLiteral("midi"));
    EXPECT_EQ(writtenDeviceLine(false), QStringLiteral("2")); // whatever the input method
    EXPECT_EQ(fileValues().value(6), QStringLiteral("notmidi"));

    Module1::s->Close();
    EXPECT_EQ(writtenDeviceLine(true), QStringLiteral("nf"));

    // MIDI impossible in this run: the stream is not asked.
    ASSERT_EQ(Module1::s->OpenInput(3, 100), 0);
    // The stream is open on device 3, yet "nf" is written because MIDI is impossible in this run.
    Module1::midiinputpos = false;
    EXPECT_EQ(writtenDeviceLine(false), QStringLiteral("nf"));
}

TEST_F(DeviceLine, ReadReopensTheStreamOnlyForStoredMidiInput)
{
    struct Case {
        const char* name;
        bool possible;
        QString line7, line12;
        bool midiinput;
        std::vector<std::pair<int, int>> opens;
        int deviceAfter;
    };
    const std::vector<Case> cases = {
        {"stored device", true, "midi", "2", true, {{2, 100}}, 2},
        {"nf means device 0", true, "midi", "nf", true, {{0, 100}}, 0},
        {"empty means device 0", true, "midi", "", true, {{0, 100}}, 0},
        {"fraction truncated", true, "midi", "3.7", true, {{3, 100}}, 3},
        {"negative is no device", true, "midi", "-4", true, {{0, 100}}, 0},
        {"garbage reads as 0", true, "midi", "xyz", true, {{0, 100}}, 0},
        {"device that is not there", true, "midi", "9", true, {{9, 100}}, -1},
        {"keyboard stored", true, "notmidi", "2", false, {}, 1},
        {"midi stored, none possible", false, "midi", "2", false, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Module1::initialise();
        // Clearing every device's open flag starts each case from the same backend state.
        for (auto& d : midi.devices)
            d.open = false;
        openStreamOn(1);
        Module1::midiinputpos = c.possible;
        writeFile(c.line7, c.line12);
        const State s = load();
        EXPECT_EQ(s.midiinput, c.midiinput);
        EXPECT_EQ(midi.opens, c.opens);
        EXPECT_EQ(Module1::s->DeviceID(), c.deviceAfter);
        EXPECT_EQ(s.reptest, true); // line 13 is still read after the stream call
    }
}

TEST_F(DeviceLine, StoredMidiWithoutAStreamDoesNotCrash)
{
    // With no stream, a stored "midi" still turns MIDI input on, and no open is attempted.
    Module1::midiinputpos = true; // never so without a stream, but it must hold
    writeFile("midi", "2");
    const State s = load();
    EXPECT_TRUE(s.midiinput);
    EXPECT_TRUE(midi.opens.empty());
}

} // namespace
