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
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeepOnScreens(c.stored, screens, QRect(340, 0, 320, 120)), c.expected) << c.stored.x() << "," << c.stored.y();
}
