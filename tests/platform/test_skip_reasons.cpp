// The test programs' entry (support/test_main.cpp, shared by every test
// program; this one holds its test): a skipped test says why on a line of its
// own, and a test skipped without a reason fails the run before GoogleTest
// says "[  SKIPPED ]", by which CTest would mark it skipped.
#include "support/skip_reasons.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QString>

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Set for a run of this program that is to skip the test below.
constexpr const char* kProbe = "VELVANE_SKIP_PROBE";

// GoogleTest's word for a skipped test, by which CTest marks it skipped.
const QString kSkippedWord = QStringLiteral("[  SKIPPED ]");

// The child's output as this test may print it: without the words that
// would have CTest take this test for a skipped one.
std::string shown(QString output)
{
    return output.replace(QString::fromLatin1(testsupport::SkipReasons::kMarker), QStringLiteral("(marker) "))
        .replace(kSkippedWord, QStringLiteral("(skipped)"))
        .toStdString();
}

TEST(SkipReasons, ASkippedTestSaysWhyOrFailsTheRun)
{
    if (const char* probe = std::getenv(kProbe)) {
        if (std::string_view(probe) == "bare")
            GTEST_SKIP();
        GTEST_SKIP() << "the probe's reason";
    }
    struct Case {
        const char* probe;
        int status;
        QString said;
    };
    const QString marker = QString::fromLatin1(testsupport::SkipReasons::kMarker);
    const Case cases[] = {
        {"reason", 0, QStringLiteral("\n") + marker + QStringLiteral("the probe's reason\n")},
        {"bare", 1, QStringLiteral("\nFAILED: SkipReasons.ASkippedTestSaysWhyOrFailsTheRun was skipped without saying why")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probe);
        QProcess self;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kProbe), QString::fromLatin1(c.probe));
        self.setProcessEnvironment(env);
        self.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=SkipReasons.ASkippedTestSaysWhyOrFailsTheRun")});
        ASSERT_TRUE(self.waitForFinished(60000));
        const QString output = QString::fromUtf8(self.readAllStandardOutput());
        EXPECT_EQ(self.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(self.exitCode(), c.status) << shown(output);
        EXPECT_TRUE(output.contains(c.said)) << shown(output);
        if (c.status != 0) {
            EXPECT_FALSE(output.contains(marker) || output.contains(kSkippedWord))
                << "a skip without a reason was marked skipped: " << shown(output);
        }
    }
}

} // namespace
