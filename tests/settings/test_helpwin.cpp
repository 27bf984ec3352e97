// The help window: one shared window with the read-only help text.
#include "support/paint_recorder.h"
#include "settings/helpwin.h"
#include "settings/helptext.h"
#include "engine/timebase.h"
#include "platform/ticks.h"
#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// Closes the shared window and lets it go, so the next test starts afresh.
void closeHelp()
{
    // existing() is used rather than instance(), which makes a window when none is open, so a test
    // that never showed the help does not create one just to close it.
    if (helpwin* open = helpwin::existing())
        open->close();
    // Closing only schedules the window's deletion; delivering the deferred deletes here runs it
    // now, so existing() is null and the next instance() builds a fresh window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Pixels of the selection's highlight (the style's blue) in an image.
int highlightPixels(const QImage& image, QColor highlight)
{
    int n = 0;
    // Only pixels exactly equal to the highlight colour count, so blended edges of the selection
    // add nothing.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == highlight;
    return n;
}


} // namespace

TEST(HelpWindow, OneSharedWindowWithTheReadOnlyText)
{
    // The first call makes the window and later calls return that same one, which the pointer
    // comparison below relies on.
    helpwin* first = helpwin::instance();
    first->Show();
    EXPECT_EQ(helpwin::instance(), first) << "pressing help again shows the same window";
    EXPECT_EQ(first->windowTitle(), "Help");
    EXPECT_EQ(first->size(), QSize(658, 406));
    EXPECT_TRUE(first->TextArea1->isReadOnly());

    // Splitting on '\n' makes lines[i] the help's line i + 1.
    const QStringList lines = helpText().split('\n');
    ASSERT_EQ(lines.size(), 36);
    EXPECT_EQ(lines[0], "HOW TO PLAY");
    EXPECT_EQ(lines[12], "There are two modes you can use:");
    EXPECT_EQ(lines[14], "1. LISTEN AND PLAY. ");
    EXPECT_EQ(lines[22], "2. CONTINUOUS PLAY");
    EXPECT_EQ(lines[34], "WHAT YOUR ACCURACY SCORE MEANS");
    // The blank line numbers count from 1, hence blank - 1: blank 12 is lines[11], just before
    // "There are two modes you can use:" at lines[12].
    for (int blank : {2, 7, 10, 12, 14, 22, 29, 31, 34})
        EXPECT_TRUE(lines[blank - 1].isEmpty()) << "line " << blank;
    EXPECT_EQ(first->TextArea1->toPlainText(), helpText());

    first->close();
    // closeHelp() is written out here so that the existing() check below sees the deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(helpwin::existing(), nullptr) << "a closed window is gone";
}

// What the help says is counted during LISTEN: the bar's last 2/3 of a
// second, the early window in which a tap is taken for an early note.
TEST(HelpWindow, WhatIsCountedDuringListenIsTheEarlyWindow)
{
    // Checked at compile time: earlyWindowTicks times 3 equals two seconds of ticks only when the
    // early window is exactly 2/3 of a second.
    static_assert(timebase::earlyWindowTicks * 3 == platform::ticksPerSecond * 2,
                  "the help and the README say 2/3 of a second");
    const QStringList lines = helpText().split('\n');
    ASSERT_EQ(lines.size(), 36);
    // startsWith allows more text after this sentence on the 20th line.
    EXPECT_TRUE(lines[19].startsWith(QStringLiteral(
        "Nothing you play while LISTEN shows is counted, except in its last 2/3 of a second: a note played then "
        "counts as the first note of PLAY, played early.")))
        << lines[19].toStdString();
}

TEST(HelpWindow, HelpWhileMinimisedShowsItAgainInFront)
{
    helpwin* help = helpwin::instance();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    // Another window takes the activation, so that the help window becoming active below can only
    // come from Show().
    QWidget other; // the main window, say, in front meanwhile
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    help->showMinimized();
    ASSERT_TRUE(help->windowState() & Qt::WindowMinimized);

    // instance() hands back the minimised window, and Show() has to both restore it and bring it
    // in front.
    helpwin::instance()->Show();
    EXPECT_FALSE(help->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(help)) << "shown in front, not behind the main window";
    closeHelp();
}

TEST(HelpWindow, NoMinimumSizeAndTheMarginsFollowTheWindow)
{
    helpwin* help = helpwin::instance();
    EXPECT_EQ(help->minimumSize(), QSize(0, 0));
    EXPECT_EQ(help->maximumSize(), QSize(32000, 32000));
    struct Case {
        QSize window;
        // The area is the window less 40 in each direction, so 900 x 300 gives 860 x 260, and 30 x
        // 20 gives -10 and -20, which come out as 0 x 0.
        QRect area; // margins 20 left and right, 10 top, 30 bottom
    };
    for (const Case& c : {Case{{658, 406}, {20, 10, 618, 366}}, Case{{900, 300}, {20, 10, 860, 260}},
                          Case{{60, 50}, {20, 10, 20, 10}}, Case{{30, 20}, {20, 10, 0, 0}}}) {
        help->resize(c.window);
        // Processing events lets the resize lay out the text area before its geometry is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(help->size(), c.window) << "nothing holds the window larger";
        EXPECT_EQ(help->TextArea1->geometry(), c.area) << c.window.width() << " x " << c.window.height();
    }
    closeHelp();
    // The size given to the last window does not carry over to the one made after it is closed.
    EXPECT_EQ(helpwin::instance()->size(), QSize(658, 406)) << "a new window has the first size again";
    closeHelp();
}

TEST(HelpWindow, SelectionAndFocusRingShowOnlyWithTheFocus)
{
    helpwin* help = helpwin::instance();
    help->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(help));
    QTextEdit* area = help->TextArea1;
    QTextCursor all(area->document());
    // The whole text is selected so that the highlight covers a large area when it is drawn.
    all.select(QTextCursor::Document);
    area->setTextCursor(all);
    const QColor highlight = area->palette().color(QPalette::Active, QPalette::Highlight);
    // One pixel left of the text area and 50 down lies outside the area, where the focus ring is
    // drawn.
    const QPoint leftOfArea = area->geometry().topLeft() + QPoint(-1, 50);
    const QColor white(255, 255, 255);

    // Clearing the focus first makes the setFocus() below a real change of focus, which is what
    // should repaint the ring.
    area->clearFocus(); // the window gave it the focus when it became active
    QCoreApplication::processEvents();
    PaintRecorder ring(help);
    area->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(area->hasFocus());
    EXPECT_TRUE(ring.painted.contains(leftOfArea)) << "taking the focus repaints the ring";
    EXPECT_GT(highlightPixels(area->viewport()->grab().toImage(), highlight), 1000) << "selection shown";
    EXPECT_EQ(help->grab().toImage().pixelColor(leftOfArea), highlight) << "focus ring";

    // Emptying the recorded region means the next check sees only what losing the focus painted.
    ring.painted = QRegion();
    area->clearFocus();
    QCoreApplication::processEvents();
    ASSERT_FALSE(area->hasFocus());
    EXPECT_TRUE(ring.painted.contains(leftOfArea)) << "losing the focus repaints the ring away";
    EXPECT_EQ(highlightPixels(area->viewport()->grab().toImage(), highlight), 0) << "selection hidden";
    EXPECT_EQ(help->grab().toImage().pixelColor(leftOfArea), white) << "no ring";
    EXPECT_TRUE(area->textCursor().hasSelection()) << "hidden, not dropped";
    closeHelp();
}

// The text area has no border: its outermost pixels show the white of its
// background, left of the scroll bar.
TEST(HelpWindow, TextAreaHasNoBorder)
{
    helpwin* help = helpwin::instance();
    help->TextArea1->clearFocus();
    QCoreApplication::processEvents();
    const QImage image = help->TextArea1->grab().toImage();
    const QColor white(255, 255, 255);
    // The top and bottom rows are sampled only up to the scroll bar, which is not the area's
    // background.
    const int right = image.width() - 1 - help->TextArea1->verticalScrollBar()->width();
    // Every fifth pixel along each edge is sampled.
    for (int y = 0; y < image.height(); y += 5)
        ASSERT_EQ(image.pixelColor(0, y), white) << "left edge at " << y;
    for (int x = 0; x < right; x += 5) {
        ASSERT_EQ(image.pixelColor(x, 0), white) << "top edge at " << x;
        ASSERT_EQ(image.pixelColor(x, image.height() - 1), white) << "bottom edge at " << x;
    }
    closeHelp();
}
