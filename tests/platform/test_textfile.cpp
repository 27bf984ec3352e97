// Text files in the data folder: line endings on reading, and the atomic
// rewrite that a failure must not turn into a half-written file.
#include "platform/errors.h"
#include "platform/textfile.h"
#include "support/doubles/failing_rewrite.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString fileName = QStringLiteral("lines.txt");

class TextFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Pointing the data folder at the fresh temporary folder makes every bare name, like
        // fileName, resolve to path(name), so each test starts from an empty folder of its own.
        platform::setDataFolder(dir_.path());
    }
    // An empty folder brings back the default location, as the first test shows, so no later code
    // keeps using a folder that QTemporaryDir deletes.
    void TearDown() override { platform::setDataFolder(QString()); }

    QString path(const QString& name = fileName) const { return dir_.path() + "/" + name; }

    // A failed ASSERT here only leaves this helper, and GoogleTest still records the failure, so
    // the test goes on but is marked failed.
    void writeBytes(const QByteArray& bytes, const QString& name = fileName) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    // Returning a marker rather than an empty array keeps a missing file from passing a check that
    // expects an empty one, like the check after rewriting with no lines.
    QByteArray readBytes(const QString& name = fileName) const
    {
        QFile f(path(name));
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray("<unreadable>");
        return f.readAll();
    }

    // Sets the file's modification time this many seconds into the past.
    static void setAge(const QString& p, qint64 seconds)
    {
        // QFile::setFileTime needs the file open. A negative age puts the time in the future,
        // which the "Ahead1" case uses.
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-seconds),
                                  QFileDevice::FileModificationTime));
    }

    QTemporaryDir dir_;
};

TEST_F(TextFile, DataFolderDefaultsToTheApplicationDataLocation)
{
    platform::setDataFolder(QString());
    EXPECT_EQ(platform::dataFolder(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    platform::setDataFolder(QStringLiteral("/some/where"));
    EXPECT_EQ(platform::dataFolder(), QStringLiteral("/some/where"));
    EXPECT_EQ(platform::dataFilePath(QStringLiteral("mydata.txt")), QStringLiteral("/some/where/mydata.txt"));
}

// The XDG rules: an XDG_DATA_HOME that is not an absolute path is ignored,
// whatever the working folder; an absolute one is used.
TEST_F(TextFile, ARelativeXdgDataHomeIsIgnored)
{
    // Clearing the override makes dataFolder() derive the folder from HOME and XDG_DATA_HOME,
    // which this test sets.
    platform::setDataFolder(QString());
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    testsupport::ScopedEnv homeVar("HOME", QFile::encodeName(home.path()).constData());
    const QString app = QCoreApplication::applicationName();
    const QString fromHome = home.path() + QStringLiteral("/.local/share/") + app;
    const QString previous = QDir::currentPath();
    // With the working folder set to a real folder, a relative value would resolve to an existing
    // path. It must still be ignored.
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    struct Case {
        const char* value;
        QString folder;
    };
    // An unset variable and an empty one both fall back to HOME. "~/data" is not expanded, so it
    // is relative and ignored. Only "/srv/data" is used, with the application's name appended.
    const Case cases[] = {
        {nullptr, fromHome},
        {"", fromHome},
        {"data", fromHome},
        {"./data", fromHome},
        {"../data", fromHome},
        {"~/data", fromHome},
        {"/srv/data", QStringLiteral("/srv/data/") + app},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        testsupport::ScopedEnv dataHome("XDG_DATA_HOME", c.value);
        EXPECT_EQ(platform::dataFolder().toStdString(), c.folder.toStdString());
        EXPECT_EQ(qgetenv("XDG_DATA_HOME").toStdString(), c.value ? c.value : "") << "the variable itself is left as it was";
    }
    QDir::setCurrent(previous);
}

TEST_F(TextFile, LinesEndAtNewlineCarriageReturnOrBoth)
{
    struct Case {
        QByteArray bytes;
        QStringList lines;
    };
    // "\r\n" is one line end but "\n\r" is two. A final line end adds no empty line. For example,
    // "a\r\n\rb\n\r\n" splits as "a" at \r\n, "" at \r, "b" at \n and "" at \r\n, giving four
    // lines.
    const std::vector<Case> cases = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"x\ny\r\nz\rw", {"x", "y", "z", "w"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\r\n\rb\n\r\n", {"a", "", "b", ""}},
        {"\n", {""}},
        {"\n\r", {"", ""}},
        {"\r\n\r\n", {"", ""}},
        {"  spaced  \n", {"  spaced  "}},
    };
    for (const auto& c : cases) {
        writeBytes(c.bytes);
        EXPECT_EQ(platform::readDataFileLines(fileName), c.lines) << c.bytes.toStdString();
    }
}

TEST_F(TextFile, EveryByteReadsAsOneLatin1Character)
{
    // All 256 byte values except \n and \r give 254 characters. Each must equal its byte as a code
    // point, so bytes 0x80 to 0xFF are not decoded as UTF-8.
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        if (b != '\n' && b != '\r')
            bytes += static_cast<char>(b);
    writeBytes(bytes + "\nend");
    const QStringList lines = platform::readDataFileLines(fileName);
    ASSERT_EQ(lines.size(), 2);
    ASSERT_EQ(lines[0].size(), 254);
    for (qsizetype i = 0; i < lines[0].size(); ++i)
        EXPECT_EQ(lines[0][i].unicode(), static_cast<unsigned char>(bytes[i]));
    EXPECT_EQ(lines[1], QStringLiteral("end"));
}

TEST_F(TextFile, ReadingWhatCannotBeReadThrows)
{
    // A missing file throws. A folder with the name counts as existing but still throws when read.
    EXPECT_FALSE(platform::dataFileExists(fileName));
    EXPECT_THROW(platform::readDataFileLines(fileName), platform::IOException);

    // Something is there, but it is no file.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(fileName));
    EXPECT_TRUE(platform::dataFileExists(fileName));
    EXPECT_THROW(platform::readDataFileLines(fileName), platform::IOException);
}

TEST_F(TextFile, OnlyARegularFileIsReadAndTheMessageSaysWhy)
{
    // None of these may block or read without end; each is named with its reason.
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
        const char* reason;
    };
    // A named pipe with no writer would block on open, and /dev/zero never ends. The expected
    // reason text is what the thrown message must contain; "No such file" is the system's text for
    // a dangling link.
    const std::vector<Case> cases = {
        {"folder", [](const QString& p) { QDir().mkdir(p); }, "folder"},
        {"named pipe", [](const QString& p) { ::mkfifo(QFile::encodeName(p).constData(), 0600); }, "named pipe"},
        {"link to a named pipe",
         [this](const QString& p) {
             ::mkfifo(QFile::encodeName(path(QStringLiteral("pipe"))).constData(), 0600);
             QFile::link(path(QStringLiteral("pipe")), p);
         },
         "named pipe"},
        {"link to an endless device", [](const QString& p) { QFile::link(QStringLiteral("/dev/zero"), p); }, "device"},
        {"link to nothing", [](const QString& p) { QFile::link(QStringLiteral("/nonexistent/x"), p); },
         "No such file"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh folder, so a link or pipe left by one case cannot be found by the
        // next. The "pipe" target itself goes into the fixture's folder.
        QTemporaryDir dir;
        platform::setDataFolder(dir.path());
        const QString p = dir.path() + "/" + fileName;
        c.make(p);
        try {
            platform::readDataFileLines(fileName, 13);
            ADD_FAILURE() << c.what << " was read";
        } catch (const platform::IOException& e) {
            // The message names the path that was asked for, the link itself, not where it points.
            EXPECT_TRUE(e.message().contains(p)) << c.what << ": " << e.what();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.reason))) << c.what << ": " << e.what();
        }
    }
    // A link to a regular file is read.
    platform::setDataFolder(dir_.path());
    writeBytes("through the link\n", QStringLiteral("target"));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("target")), path()));
    EXPECT_EQ(platform::readDataFileLines(fileName), QStringList{"through the link"});
}

TEST_F(TextFile, ReadingStopsAtTheLineAndByteLimits)
{
    // The second argument limits lines and -1 means no limit. The third limits bytes: 5 bytes take
    // "1\n2\r\n", giving two lines, and 6 bytes also take "3", so a line cut off by the byte limit
    // still counts.
    writeBytes("1\n2\r\n3\r4\n5\n");
    EXPECT_EQ(platform::readDataFileLines(fileName, 3), QStringList({"1", "2", "3"}));
    EXPECT_EQ(platform::readDataFileLines(fileName, 5), QStringList({"1", "2", "3", "4", "5"}));
    EXPECT_EQ(platform::readDataFileLines(fileName, 0), QStringList());
    EXPECT_EQ(platform::readDataFileLines(fileName, -1, 5), QStringList({"1", "2"}));
    EXPECT_EQ(platform::readDataFileLines(fileName, -1, 6), QStringList({"1", "2", "3"}));

    // A huge file (sparse, so the test itself costs nothing): only the first
    // 64 KiB are read, so only they take time and memory.
    writeBytes("first\n");
    // Growing the file to 200 MiB fills it with zero bytes after "first\n".
    ASSERT_EQ(::truncate(QFile::encodeName(path()).constData(), 200LL * 1024 * 1024), 0);
    const QStringList lines = platform::readDataFileLines(fileName, 13);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("first"));
    // With no byte limit given, reading stops after 65536 bytes: 6 for "first\n" and the other
    // 65530 NUL bytes as one unterminated line.
    EXPECT_EQ(lines[1].size(), 64 * 1024 - 6);
}

TEST_F(TextFile, OnlyTheRewritesOwnTemporaryFilesGoAndOnlyOnceStale)
{
    struct Case {
        QString name;
        qint64 ageSeconds;
        bool removed;
    };
    // Only fileName + ".velvane-save-" + six letters or digits counts as a temporary; seven
    // characters or a hyphen do not, and neither does another file's temporary. An age of 50
    // seconds is kept and 70 is removed, so a file is stale somewhere in between. A time in the
    // future is never stale.
    const std::vector<Case> cases = {
        {fileName + ".velvane-save-Ab12Cd", 70, true},
        {fileName + ".velvane-save-XXXXXX", 3600, true},
        {fileName + ".velvane-save-000000", 70, true},
        {fileName + ".velvane-save-Fresh1", 50, false}, // a save in progress
        {fileName + ".velvane-save-Ahead1", -30, false}, // from a clock ahead of ours
        {fileName + ".Ab12Cd", 3600, false},
        {fileName + ".bak", 3600, false},
        {fileName + ".velvane-save-Ab12Cde", 3600, false},
        {fileName + ".velvane-save-Ab-2Cd", 3600, false},
        {"other.txt.velvane-save-Ab12Cd", 3600, false},
    };
    auto entries = [this] {
        QStringList names = QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        names.sort();
        return names;
    };
    // Planting again before the rewrite restores every leftover removed by the first check.
    auto plant = [&] {
        for (const Case& c : cases) {
            writeBytes("x", c.name);
            setAge(path(c.name), c.ageSeconds);
        }
    };
    QStringList kept;
    for (const Case& c : cases)
        if (!c.removed)
            kept << c.name;
    kept.sort();

    plant();
    platform::removeRewriteLeftovers(fileName);
    EXPECT_EQ(entries(), kept);

    // The next rewrite removes them too.
    plant();
    platform::rewriteDataFile(fileName, {"new"});
    // The rewrite adds the target file itself to the folder's expected names.
    kept << fileName;
    kept.sort();
    EXPECT_EQ(entries(), kept);
    EXPECT_EQ(readBytes(), QByteArray("new\n"));
}

// What a rewrite leaves in the folder while it writes, seen from its hook.
QStringList seenDuringRewrite;

void recordFolder(const QString& path)
{
    // Hidden files are listed too, so a temporary starting with a dot would still appear.
    seenDuringRewrite = QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden);
    // Another copy of the program starting or saving right now.
    platform::removeRewriteLeftovers(QFileInfo(path).fileName());
}

TEST_F(TextFile, ARewritesTemporaryFileSurvivesAnotherCopyAndIsTakenOnceStale)
{
    writeBytes("old\n");
    {
        // The destructor clears the hook even when ASSERT_NO_THROW returns from the test early, so
        // later tests run without it.
        struct Unhook {
            ~Unhook() { platform::setRewriteHook(nullptr); }
        } unhook;
        platform::setRewriteHook(&recordFolder);
        ASSERT_NO_THROW(platform::rewriteDataFile(fileName, {"new"}));
    }
    EXPECT_EQ(readBytes(), QByteArray("new\n")) << "the other copy took the temporary file away";

    // With the target removed, exactly one name must be left, and it must be the rewrite's
    // temporary file.
    seenDuringRewrite.removeAll(fileName);
    ASSERT_EQ(seenDuringRewrite.size(), 1) << seenDuringRewrite.join(' ').toStdString();
    const QString temporary = seenDuringRewrite.front();
    EXPECT_TRUE(temporary.startsWith(fileName + ".velvane-save-")) << temporary.toStdString();

    // Left behind by a save cut short, it goes once it is stale.
    writeBytes("half", temporary);
    platform::removeRewriteLeftovers(fileName);
    EXPECT_TRUE(QFile::exists(path(temporary)));
    setAge(path(temporary), 70);
    platform::removeRewriteLeftovers(fileName);
    EXPECT_FALSE(QFile::exists(path(temporary)));
}

TEST_F(TextFile, RewriteReplacesTheWholeFile)
{
    // The old content is longer and uses \r\n. The rewrite must truncate all of it and end every
    // line with a single \n.
    writeBytes("an old and much longer content\r\nwith two lines\r\n");
    platform::rewriteDataFile(fileName, {"one", "two"});
    EXPECT_EQ(readBytes(), QByteArray("one\ntwo\n"));
    EXPECT_EQ(platform::readDataFileLines(fileName), QStringList({"one", "two"}));

    // An empty list still leaves the file in place, empty, rather than deleting it.
    platform::rewriteDataFile(fileName, {});
    EXPECT_EQ(readBytes(), QByteArray());
    EXPECT_TRUE(platform::dataFileExists(fileName));
}

TEST_F(TextFile, RewriteCreatesAMissingFolder)
{
    const QString nested = dir_.path() + "/sub/deeper";
    platform::setDataFolder(nested);
    EXPECT_FALSE(platform::dataFileExists(fileName));
    platform::rewriteDataFile(fileName, {"x"});
    QFile f(nested + "/" + fileName);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("x\n"));
}

TEST_F(TextFile, FailedRewriteLeavesTheOldFileWholeAndNoLeftovers)
{
    const QByteArray old("first\nsecond\nthird\n");
    writeBytes(old);

    // The failure hook lasts for one rewrite only. After the throw, the old bytes must be
    // untouched and the temporary gone, leaving fileName alone in the folder.
    platform::testing::failNextRewrite();
    EXPECT_THROW(platform::rewriteDataFile(fileName, {"new"}), platform::IOException);
    EXPECT_EQ(readBytes(), old);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({fileName}));

    // The failure is for one rewrite only.
    platform::rewriteDataFile(fileName, {"new"});
    EXPECT_EQ(readBytes(), QByteArray("new\n"));
}

TEST_F(TextFile, RewriteThatCannotCreateItsFolderThrows)
{
    writeBytes("in the way", QStringLiteral("blocker"));
    // The folder path runs through a regular file, so creating it fails and the system reports
    // "Not a directory".
    const QString folder = path(QStringLiteral("blocker")) + "/sub";
    platform::setDataFolder(folder);
    try {
        platform::rewriteDataFile(fileName, {"x"});
        ADD_FAILURE() << "the rewrite went through a file";
    } catch (const platform::IOException& e) {
        // Which file, which folder and why.
        EXPECT_TRUE(e.message().contains(folder + "/" + fileName)) << e.what();
        EXPECT_TRUE(e.message().contains(QLatin1String(": Not a directory"))) << e.what();
    }
    // The file in the way must come through untouched.
    EXPECT_EQ(readBytes(QStringLiteral("blocker")), QByteArray("in the way"));
}

TEST_F(TextFile, RewriteOverSomethingThatIsNoFileThrows)
{
    // A folder taking the target's name makes the rewrite throw instead of replacing it.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(fileName));
    EXPECT_THROW(platform::rewriteDataFile(fileName, {"x"}), platform::IOException);
}

} // namespace
