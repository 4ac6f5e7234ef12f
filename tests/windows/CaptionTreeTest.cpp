#include "CaptionTree.h"
#include "StoredGeometry.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QWidget>
#include <gtest/gtest.h>

using namespace okulon;

TEST(CaptionTree, WalksWindowThenComponentsDepthFirst)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("title"));
    QLabel label(QStringLiteral("label"), &window);
    QMenu menu(QStringLiteral("menu"));
    QAction* item = menu.addAction(QStringLiteral("item"));
    auto root = CaptionNode::ForWindow(&window);
    root->addLabel(&label);
    root->addMenu(&menu).addAction(item);
    root->addText(QStringLiteral("pad"));
    EXPECT_EQ(CaptionCount(*root), 5);

    QStringList seen;
    std::function<void(ICaptioned&)> visit = [&](ICaptioned& c) {
        seen << c.caption();
        c.setCaption(c.caption().toUpper());
        for (ICaptioned* o : c.ownedComponents())
            visit(*o);
    };
    visit(*root);
    EXPECT_EQ(seen, (QStringList{"title", "label", "menu", "item", "pad"}));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("TITLE"));
    EXPECT_EQ(item->text(), QStringLiteral("ITEM"));
    EXPECT_EQ(menu.title(), QStringLiteral("MENU"));
}

TEST(KeepOnScreens, TinySizesAndLostWindows)
{
    const QList<QRect> screens{QRect(0, 0, 1024, 768), QRect(-1280, 0, 1280, 1024)};
    struct Case {
        QRect stored;
        QRect expected;
    };
    const Case cases[] = {
        {{10, 20, 300, 200}, {10, 20, 300, 200}},      // on the first screen
        {{-1000, 100, 300, 200}, {-1000, 100, 300, 200}}, // on the left screen
        {{0, 0, 0, 0}, {340, 0, 320, 120}},           // a stored 0 x 0 keeps the window's place and size
        {{5000, 100, 300, 200}, {724, 100, 300, 200}}, // off to the right: pulled back
        {{1010, 100, 300, 200}, {724, 100, 300, 200}}, // only a sliver shows
        {{100, -5000, 300, 200}, {100, 0, 300, 200}},  // far above
        {{-1, -20, 320, 220}, {0, 0, 320, 220}},       // the title bar above the screen
        {{-1000, -10, 300, 200}, {-1000, 0, 300, 200}}, // the same on the left screen
        {{100, 700, 300, 200}, {100, 700, 300, 200}},  // hanging off the bottom, its title bar on the screen
        {{-100, 900, 300, 200}, {-100, 900, 300, 200}}, // its title bar on the taller left screen only
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeepOnScreens(c.stored, screens, QRect(340, 0, 320, 120)), c.expected) << c.stored.x() << "," << c.stored.y();
}

TEST(PlaceClearOf, WindowsCoveredByOursThatStayOnTopMoveBesideThem)
{
    const QRect screen(0, 0, 1024, 768);
    const QRect settings(340, 0, 580, 600); // the settings window of the default layout
    const QRect frame(170, 75, 120, 60);    // the capture frame
    struct Case {
        const char* what;
        QRect window;
        QList<QRect> obstacles;
        QRect expected;
    };
    const Case cases[] = {
        {"nothing covers it", {0, 620, 320, 120}, {settings, frame}, {0, 620, 320, 120}},
        {"the event log under the settings: the nearest side", {340, 0, 320, 140}, {settings}, {20, 0, 320, 140}},
        {"no room on the left: below", {340, 0, 360, 140}, {settings}, {340, 600, 360, 140}},
        {"no room below: to the left", {400, 100, 300, 200}, {QRect(340, 0, 580, 768)}, {40, 100, 300, 200}},
        {"clear of the frame as well", {0, 0, 320, 220}, {frame}, {0, 135, 320, 220}},
        {"nowhere to go: stays", {0, 0, 800, 700}, {QRect(100, 100, 900, 600)}, {0, 0, 800, 700}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlaceClearOf(c.window, c.obstacles, screen), c.expected);
    }
}
