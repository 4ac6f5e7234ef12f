// The toolkit's dialogs as the windows open them: above our windows that stay
// on top, owned by the window they belong to, whole on one screen.
#include "Dialogs.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace okulon {
namespace {

TEST(DialogPlacementTest, CentredOverTheOwnerAndKeptWholeOnTheScreen)
{
    const QRect screen(0, 0, 1000, 800);
    struct Case {
        const char* what;
        QSize dialog;
        QRect owner;
        QPoint expected;
    };
    const Case cases[] = {
        {"centred over the owner", {200, 100}, {100, 100, 400, 300}, {200, 200}},
        {"odd leftovers truncate", {201, 101}, {100, 100, 400, 300}, {199, 199}},
        {"owner at the right edge: moved left", {300, 100}, {900, 0, 320, 220}, {700, 60}},
        {"owner above the screen: moved down", {200, 100}, {100, -300, 200, 200}, {100, 0}},
        {"owner on the left of the screen", {200, 100}, {-400, 300, 200, 100}, {0, 300}},
        {"no owner: centred on the screen", {200, 100}, {}, {400, 350}},
        {"larger than the screen: top-left kept on it", {1200, 900}, {100, 100, 400, 300}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DialogPlacement(c.dialog, c.owner, screen), c.expected);
    }
    // A second screen to the left of the first, with negative coordinates.
    EXPECT_EQ(DialogPlacement({200, 100}, {-1900, 700, 100, 100}, QRect(-1920, 0, 1920, 800)), QPoint(-1920, 700));
}

TEST(DialogPlacementTest, AMessageBoxOfAnOwnerAtTheScreensEdgeOpensOnTopAndWhole)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    // A window that stays on top, partly off the screen's right edge, like
    // the settings window beside a narrow screen.
    QWidget owner(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    owner.setGeometry(area.right() - 100, area.top() + 10, 580, 560);
    owner.show();

    QMessageBox box(QMessageBox::Critical, QStringLiteral("Okulon"),
                    QStringLiteral("A file that is not a picture of the matrix of samples was chosen: the matrix "
                                   "of samples is unchanged."),
                    QMessageBox::Ok, &owner);
    PrepareOwnedDialog(&box, &owner);
    box.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_TRUE(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(box.parentWidget(), &owner);
    EXPECT_TRUE(area.contains(box.frameGeometry())) << box.frameGeometry().x() << "," << box.frameGeometry().y();
    box.close();
}

} // namespace
} // namespace okulon
