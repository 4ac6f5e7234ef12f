// The main window and the capture frame over a real application core, under
// the offscreen platform, with the dialogs answered by the test.
#include "ProgramFixture.h"

#include "AboutWindow.h"
#include "CaptionTree.h"
#include "EventLogWindow.h"
#include "CaptureFrameWindow.h"
#include "StripesWindow.h"
#include "StructuresWindow.h"
#include "ChannelsWindow.h"
#include "SettingsWindow.h"
#include "MatrixWindow.h"
#include "MainWindowViews.h"
#include "VideoPicture.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

#include <optional>

namespace okulon {
namespace {

// GoogleTest constructs a new fixture object for every TEST_F. The tests drive the program from
// outside, by triggering menu actions, sending key and mouse events and closing windows, and then
// read the result back from the core's parameters and state, the action marks, the window geometry
// or the log text.
class MainWindowTest : public test::ProgramFixture {
protected:
    CaptureFrameWindow& frame() { return windows->CaptureFrame(); }
};

TEST_F(MainWindowTest, MenuTreeInOrderWithShortcutsAndHiddenItems)
{
    // One expected row of the main menu. An empty key sequence means that the item must have no
    // shortcut.
    struct Entry {
        const char* name;
        QKeySequence key;
        bool visible;
        bool checkable;
    };
    // Row i is compared with action i, so the order here is the order on screen. An item added in
    // the middle of the menu needs its row at the same place, or the rows after it are compared
    // with the wrong actions.
    const Entry top[] = {
        {"m_about", Qt::Key_F1, true, false},     {"MenuItem2", {}, true, false},
        {"m_play0", Qt::Key_F2, true, false},     {"miPauseOutput", {}, true, true},
        {"MenuItem18", {}, true, false},
        {"MenuItem17", {}, true, false},          {"MenuItem33", {}, true, false},
        {"MenuItem11", {}, true, false},          {"m_MatrixObr", Qt::Key_F5, true, true},
        {"m_log", Qt::Key_F6, true, true},       {"m_poloski", Qt::Key_F7, true, true},
        {"m_debugcolor", Qt::Key_F8, true, true}, {"m_sco9", Qt::Key_F9, true, true},
        {"MenuItem10", {}, true, false},          {"m_halt", Qt::Key_F10, true, false},
    };
    const QList<QAction*> actions = main().mainMenu->actions();
    // An ASSERT, because the loop below indexes the table by the action's position and would read
    // past its end if the menu had more items.
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(std::size(top)));
    for (qsizetype i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(top[i].name);
        EXPECT_EQ(actions[i]->objectName(), QString::fromLatin1(top[i].name));
        EXPECT_EQ(actions[i]->shortcut(), top[i].key);
        EXPECT_EQ(actions[i]->isVisible(), top[i].visible);
        EXPECT_EQ(actions[i]->isCheckable(), top[i].checkable);
    }
    // The menu bar has one entry, so every submenu below is reached through the main menu and not
    // from the bar.
    EXPECT_EQ(main().menuBar()->actions().size(), 1);

    // QMenu::actions() returns hidden actions and separators as well as visible items, so whatever
    // a submenu holds must be named here, in order.
    const std::pair<QMenu*, QStringList> submenus[] = {
        {main().settingsMenu, {"miShowSettingsForm", "MenuItem25", "Menu_LoadKonfig", "MenuItem16", "Menu_defcfg"}},
        {main().samplesMenu,
         {"Menu_ak", "Menu_ustv", "MenuItem9", "MenuItem7", "MenuItem8", "MenuItem6", "m_ExportMatrix",
          "m_ImportMatrix", "miCheckRecognition"}},
        {main().mainWindowMenu, {"MenuItem5", "MenuItem14", "MenuItem19", "MenuItem3"}},
        {main().languageMenu, {"miSetLanguageFile", "miSetEnglish", "miSetRussian", "miDumpCurrentLanguage"}},
    };
    // Comparing whole lists checks order and count at once, and a mismatch prints both lists.
    for (const auto& [menu, names] : submenus) {
        QStringList got;
        for (QAction* a : menu->actions())
            got << a->objectName();
        EXPECT_EQ(got, names);
    }
    EXPECT_EQ(main().settingsWindowItem->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(main().calibrationItem->shortcut(), QKeySequence(Qt::Key_F11));
    EXPECT_EQ(main().checkRecognitionItem->shortcut(), QKeySequence(Qt::Key_F4));
    EXPECT_TRUE(main().russianItem->isVisible());
    // These actions exist and are listed in their menus but are not shown. The loop names the
    // action that breaks this.
    for (QAction* hidden : {main().exportSamplesItem, main().importSamplesItem, main().listsItem, main().dumpLanguageItem})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
}

TEST_F(MainWindowTest, CaptionSectionLinesLandOnTheirItems)
{
    // Ties the number of captions in the window's tree to the declared constant: adding an item
    // with a caption without adjusting the constant fails here.
    EXPECT_EQ(CaptionCount(*main().captions()), MainWindow::CaptionSectionLines);
    // Built-in English was applied by the defaults.
    EXPECT_EQ(main().windowTitle(), QStringLiteral("Okulon by https://okulon.org"));
    EXPECT_EQ(main().mainMenu->title(), QStringLiteral("Main"));
    EXPECT_EQ(main().startStopItem->text(), QStringLiteral("Start"));
    EXPECT_EQ(main().exitItem->text(), QStringLiteral("Exit"));
    EXPECT_EQ(main().structuresItem->text(), QStringLiteral("Structures Diagram"));
    // The trailing space belongs to the caption, because QString comparison is exact.
    EXPECT_EQ(main().dumpLanguageItem->text(), QStringLiteral("Save Current Language as File "));
    EXPECT_EQ(main().samplePopupMenu->actions().last()->text(), QStringLiteral("No Sample"));

    // SetLanguage returns the list of errors, so an empty result means the switch succeeded. The
    // core is idle here, which is why the item must read as Start and not Stop.
    ASSERT_TRUE(core->SetLanguage(QStringLiteral("Rus")).empty());
    main().refreshStartStopCaption();
    EXPECT_EQ(main().startStopItem->text(), QStringLiteral("Старт"));
    // Our own entries keep their captions in every language.
    EXPECT_EQ(main().checkRecognitionItem->text(), QStringLiteral("Check &Recognition..."));
}

TEST_F(MainWindowTest, RecognitionDisablesMenusAndTheirShortcutsAndSurvivesALanguageSwitch)
{
    activate(main());
    // The condition is a callback: it reads the window's visibility when it is called, not at the
    // moment of arming.
    core->ArmAutomaticStart([this] { return main().isVisible(); });
    main().startStopItem->trigger();
    // The checks that follow describe a running recognition, so there is no point in going on
    // without one.
    ASSERT_TRUE(core->Recognising());
    EXPECT_EQ(main().startStopItem->text(), QStringLiteral("Stop"));
    // A submenu is disabled through its menuAction(), the entry that stands for it in the parent
    // menu.
    for (QAction* a : {main().aboutItem, main().separatorAfterAbout, main().separatorBeforeExit, main().samplesMenu->menuAction(),
                       main().settingsMenu->menuAction(), main().mainWindowMenu->menuAction(),
                       main().languageMenu->menuAction()})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    // These stay usable during a run. The Start item has to be among them, since the same item
    // stops the run.
    for (QAction* a : {main().matrixWindowItem, main().stripesItem, main().exitItem, main().startStopItem})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    // Every item of a disabled submenu is disabled with it.
    const QMenu* submenus[] = {main().settingsMenu, main().samplesMenu, main().mainWindowMenu, main().languageMenu};
    for (const QMenu* m : submenus)
        for (QAction* a : m->actions())
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();

    // F3 sits in a disabled submenu: inert.
    activate(main());
    // Mark and parameter are both recorded, because a working toggle changes both. Comparing with
    // the earlier values keeps the check independent of the defaults.
    const int settingsBefore = param(Param::ShowSettingsWindow);
    const bool markBefore = main().settingsWindowItem->isChecked();
    QTest::keyClick(&main(), Qt::Key_F3);
    EXPECT_EQ(main().settingsWindowItem->isChecked(), markBefore);
    EXPECT_EQ(param(Param::ShowSettingsWindow), settingsBefore);
    // F5 is not.
    const bool matrixMark = main().matrixWindowItem->isChecked();
    // This is also the counter-check for F3: it proves that keys sent to the window do reach its
    // shortcuts, so the silence above comes from the disabled submenu.
    QTest::keyClick(&main(), Qt::Key_F5);
    EXPECT_NE(main().matrixWindowItem->isChecked(), matrixMark);

    // The same item now stops the run. Stopping may take some turns of the event loop, so the
    // state is waited for before the menus are examined.
    main().startStopItem->trigger();
    EXPECT_TRUE(waitUntil([&] { return !core->Recognising(); }));
    for (const QMenu* m : submenus) {
        EXPECT_TRUE(m->menuAction()->isEnabled()) << m->objectName().toStdString();
        for (QAction* a : m->actions()) {
            if (a->isVisible()) { // a hidden action counts as disabled
                EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
            }
        }
    }
}

TEST_F(MainWindowTest, StartItemFollowsTheStateWhateverSwitchesTheLanguage)
{
    // Each way of switching the language walks the captions, which write the
    // Start item's design text.
    const std::pair<const char*, std::function<CommandErrors(const char*)>> ways[] = {
        {"the language menu", [this](const char* name) { return core->SetLanguage(QString::fromLatin1(name)); }},
        {"parameter 2 and Set Current",
         [this](const char* name) {
             // The order matters: the name must already be in the parameter when the settings are
             // applied.
             core->SetParameter(static_cast<int>(Param::LanguageFile), name);
             return core->ApplyCurrentSettings();
         }},
        {"a language file",
         [this](const char* name) {
             // The built-in language written as a language file.
             const QString file = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".lng"));
             QFile f(file);
             // A non-empty error list makes the caller's assertion fail, so a file that could not
             // be created is not mistaken for a successful switch.
             if (!f.open(QIODevice::WriteOnly))
                 return CommandErrors{"not written"};
             // Wrapping the name in QByteArray compares the characters. A plain == between two
             // char pointers would compare addresses.
             const auto language = QByteArray(name) == "Rus" ? BuiltinLanguage::Russian : BuiltinLanguage::English;
             f.write(BuiltinLanguageText(language).join(QStringLiteral("\r\n")).toUtf8());
             // Closing flushes the buffered text. Without it the loader could read an incomplete
             // file.
             f.close();
             return core->LoadLanguageFile(file);
         }},
    };
    activate(main());
    core->ArmAutomaticStart([this] { return main().isVisible(); });
    // The running state comes first, so one start and one stop serve the whole test: 2 states, 3
    // ways and 2 languages give 12 checks.
    for (const bool running : {true, false}) {
        // The item is a toggle, so it is triggered only when the state differs from the wanted
        // one. An unconditional trigger could leave the wanted state again.
        if (core->Recognising() != running)
            main().startStopItem->trigger();
        ASSERT_TRUE(waitUntil([&] { return core->Recognising() == running; }));
        for (const auto& [way, switchTo] : ways) {
            // Russian comes first because English is in force at the start and is what the
            // previous round leaves behind. Each step is therefore a real change of language.
            for (const char* language : {"Rus", "Eng"}) {
                SCOPED_TRACE(std::string(way) + " to " + language + (running ? ", running" : ", stopped"));
                ASSERT_TRUE(switchTo(language).empty());
                // Switching the language must neither start nor stop the recognition.
                EXPECT_EQ(core->Recognising(), running);
                // The expected text is taken from the language now loaded, so the check needs no
                // translations of its own and also fails if the item kept the previous language.
                EXPECT_EQ(main().startStopItem->text(),
                          QString::fromStdString(core->Languages().GetMessageText(running ? Msg::Stop : Msg::Start)));
            }
        }
    }
}

TEST_F(MainWindowTest, AWindowItsToggleShowsOpensClearOfOurWindowsThatStayOnTop)
{
    activate(main());
    // The default layout: the settings window stays on top where the event
    // log and the other windows open.
    QWidget& settings = windows->Settings();
    // Fixes the obstacle's place, so that the overlap built in the loop below does not depend on
    // the default layout.
    settings.move(340, 0);
    // The capture frame, which stays on top too, out of the way on this small screen.
    frame().placeFrame(700, 540, 60, 40);
    // Triggering a checked item would close the settings window, so it is triggered only when
    // unchecked.
    if (!main().settingsWindowItem->isChecked())
        main().settingsWindowItem->trigger();
    ASSERT_TRUE(settings.isVisible());
    const std::pair<QAction*, QWidget*> toggles[] = {
        {main().eventLogItem, &windows->Log()},          {main().structuresItem, &windows->Structures()},
        {main().stripesItem, &windows->Stripes()},  {main().channelsItem, &windows->Channels()},
        {main().matrixWindowItem, &windows->Matrix()},
    };
    for (const auto& [item, window] : toggles) {
        SCOPED_TRACE(item->objectName().toStdString());
        // The window has to be closed first, because only the trigger after the move is meant to
        // open it.
        if (item->isChecked())
            item->trigger();
        // Puts the window inside the settings window on purpose: with the settings at (340, 0) it
        // lies at (360, 20). Unless opening moves it, the two must overlap.
        window->move(settings.pos() + QPoint(20, 20));
        item->trigger();
        ASSERT_TRUE(window->isVisible());
        // frameGeometry() includes the title bar and borders, so a window that merely tucks its
        // title bar under the settings window fails too. The long message gives the rectangles
        // needed to understand a failure.
        EXPECT_FALSE(window->frameGeometry().intersects(settings.frameGeometry()))
            << window->frameGeometry().x() << "," << window->frameGeometry().y() << " " << window->width() << "x"
            << window->height() << " settings " << settings.frameGeometry().x() << "," << settings.frameGeometry().y()
            << " " << settings.frameGeometry().width() << "x" << settings.frameGeometry().height() << " frame "
            << frame().frameGeometry().x() << "," << frame().frameGeometry().y() << " " << frame().isVisible();
        // Making room must not push the window off the screen. The available geometry leaves out
        // areas such as a task bar.
        EXPECT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry()));
    }
}

TEST_F(MainWindowTest, TheMenusKeysWorkFromEveryWindowOfOurs)
{
    activate(main());
    // The event log is in this list and is also what F6 toggles, so in its round the window
    // receives the key that switches itself.
    QWidget* const others[] = {&windows->Settings(), &windows->Log(), &windows->Matrix(), &windows->Stripes()};
    for (QWidget* w : others) {
        SCOPED_TRACE(w->objectName().toStdString());
        // Qt matches shortcuts against the active window, and a toggle in the previous round may
        // have moved the activation.
        activate(*w);
        // Marks are compared before and after the press because they flip from round to round and
        // have no fixed value.
        const bool mark = main().channelsItem->isChecked();
        QTest::keyClick(w, Qt::Key_F8);
        EXPECT_NE(main().channelsItem->isChecked(), mark);
        const bool logMark = main().eventLogItem->isChecked();
        QTest::keyClick(w, Qt::Key_F6);
        EXPECT_NE(main().eventLogItem->isChecked(), logMark);
    }
}

TEST_F(MainWindowTest, ViewTogglesSetTheirParameterOnlyWhileTheWindowIsVisibleWhereSaid)
{
    // The item is a pointer to member, so the table can be written without a window and is applied
    // to main() in the loop. The flag says that the toggle must be refused while the main window
    // is hidden.
    struct Case {
        QAction* MainWindow::*item;
        Param parameter;
        bool onlyWhileVisible;
    };
    // ShowStatistics occurs twice: the statistics item is refused while the window is hidden, but
    // the lists item sets the same parameter in either case.
    const Case cases[] = {
        {&MainWindow::videoItem, Param::ShowVideo, true},
        {&MainWindow::statisticsItem, Param::ShowStatistics, true},
        {&MainWindow::structureOnVideoItem, Param::ShowStructure, false},
        {&MainWindow::listsItem, Param::ShowStatistics, false},
        {&MainWindow::settingsWindowItem, Param::ShowSettingsWindow, true},
        {&MainWindow::matrixWindowItem, Param::ShowMatrixWindow, true},
        {&MainWindow::stripesItem, Param::ShowStripesDiagram, true},
        {&MainWindow::structuresItem, Param::ShowStructuresDiagram, true},
        {&MainWindow::channelsItem, Param::ShowChannelsDiagram, true},
        {&MainWindow::eventLogItem, Param::ShowEventLog, true},
    };
    for (const bool visible : {true, false}) {
        main().setVisible(visible);
        for (const Case& c : cases) {
            QAction* item = main().*(c.item);
            SCOPED_TRACE(item->objectName().toStdString() + (visible ? " shown" : " hidden"));
            // The starting values are read afresh for each row, since the defaults differ between
            // parameters.
            const bool before = item->isChecked();
            const int paramBefore = param(c.parameter);
            item->trigger();
            // A refused toggle must leave both untouched. Qt flips the mark of a checkable action
            // on trigger, so the mark has to be put back and not just ignored.
            if (!visible && c.onlyWhileVisible) {
                EXPECT_EQ(item->isChecked(), before);
                EXPECT_EQ(param(c.parameter), paramBefore);
            } else {
                EXPECT_EQ(item->isChecked(), !before);
                // The parameter follows the new mark: an item that was checked before leaves 0, an
                // unchecked one leaves 1.
                EXPECT_EQ(param(c.parameter), before ? 0 : 1);
            }
            // Undoing the step keeps the rows independent, which matters for the two that share
            // ShowStatistics. A refused toggle is simply refused again.
            item->trigger(); // back
        }
    }
    main().show();
    // setChecked() does not emit triggered(), so it only fixes the starting mark. The trigger
    // after it then turns the mark on, and the core's state has to follow.
    main().structureOnVideoItem->setChecked(false);
    main().structureOnVideoItem->trigger();
    EXPECT_TRUE(core->State().ShowStructureOnVideo);
}

TEST_F(MainWindowTest, HiddenItemsKeepTheirShortcuts)
{
    // Opening one of these windows can take the activation, so the main window is activated again
    // in each round.
    for (QAction* item : {main().eventLogItem, main().structuresItem}) {
        activate(main());
        const bool before = item->isChecked();
        // The key is read from the item itself, so a changed shortcut needs no change here. Only
        // the key of the first combination is sent, without modifiers.
        QTest::keyClick(&main(), item->shortcut()[0].key());
        EXPECT_NE(item->isChecked(), before) << item->objectName().toStdString();
    }
}

TEST_F(MainWindowTest, ConfigurationSetsMarksAndViewsFromTheParameters)
{
    // The views are children of the main window, and isVisible() is false for a child whose window
    // is not shown.
    main().show();
    struct Case {
        Param parameter;
        QAction* MainWindow::*item;
    };
    const Case cases[] = {
        {Param::ShowStructure, &MainWindow::structureOnVideoItem}, {Param::ShowStructuresDiagram, &MainWindow::structuresItem},
        {Param::ShowChannelsDiagram, &MainWindow::channelsItem}, {Param::ShowMatrixWindow, &MainWindow::matrixWindowItem},
        {Param::ShowStatistics, &MainWindow::listsItem}, {Param::ShowStatistics, &MainWindow::statisticsItem},
        {Param::ShowStripesDiagram, &MainWindow::stripesItem}, {Param::ShowVideo, &MainWindow::videoItem},
        {Param::ShowSettingsWindow, &MainWindow::settingsWindowItem}, {Param::ShowEventLog, &MainWindow::eventLogItem},
    };
    // The ones go first, so that the zeros of the second pass have something to switch off.
    for (const int value : {1, 0}) {
        // All parameters are set before the settings are applied once, so the marks are checked
        // together and one item's view cannot pass at the expense of another's.
        for (const Case& c : cases)
            core->EditableParameters().SetParamInt(c.parameter, value);
        ASSERT_TRUE(core->ApplyCurrentSettings().empty());
        for (const Case& c : cases) {
            // The configuration resets the structures diagram's and the event
            // log's parameters before it reads them.
            const bool expected = value == 1 && c.parameter != Param::ShowStructuresDiagram
                && c.parameter != Param::ShowEventLog;
            EXPECT_EQ((main().*(c.item))->isChecked(), expected) << (main().*(c.item))->objectName().toStdString();
        }
        EXPECT_EQ(main().views->videoPicture->isVisible(), value == 1);
        EXPECT_EQ(main().views->listsPanel->isVisible(), value == 1);
        EXPECT_TRUE(main().views->statisticsLine->isVisible()); // always shown
    }
}

// Counts the times a window was hidden.
class HideCounter : public QObject {
public:
    // Counts Hide events delivered to the watched window. Unlike a look at isVisible() afterwards,
    // this also catches a window that was hidden and shown again in between.
    int hides = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            ++hides;
        // Returning false lets the event go on to the window. Returning true would swallow it and
        // change what is being observed.
        return false;
    }
};

TEST_F(MainWindowTest, AConfigurationHidesOnlyTheWindowsItsParametersLeaveHidden)
{
    // A window manager may lose a window that is unmapped and mapped again at
    // once: one the parameters show must stay shown throughout.
    main().show();
    struct Case {
        const char* name;
        QWidget* window;
        // Empty for the about window, which no parameter governs: nothing is set for it and it
        // must end hidden in both passes.
        std::optional<Param> parameter;
        bool shownAgain; // when its parameter is 1
    };
    const Case cases[] = {
        {"settings", &windows->Settings(), Param::ShowSettingsWindow, true},
        {"channels", &windows->Channels(), Param::ShowChannelsDiagram, true},
        {"event log", &windows->Log(), Param::ShowEventLog, false}, // reset before it is read
        {"about", &windows->About(), std::nullopt, false},
    };
    for (const int value : {1, 0}) {
        // Declared inside the loop, so each pass starts from zero.
        HideCounter counters[std::size(cases)];
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            // The window is shown before the filter is installed, so that it starts visible and
            // hiding it really produces an event.
            cases[i].window->show();
            cases[i].window->installEventFilter(&counters[i]);
            if (cases[i].parameter)
                core->EditableParameters().SetParamInt(*cases[i].parameter, value);
        }
        ASSERT_TRUE(core->ApplyCurrentSettings().empty());
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(std::string(cases[i].name) + ", parameter " + std::to_string(value));
            const bool shown = value == 1 && cases[i].shownAgain;
            EXPECT_EQ(cases[i].window->isVisible(), shown);
            // Visibility alone is not enough. With the parameter at 1 the settings window must
            // have 0 hides; hiding and showing it again would leave it visible but count 1. The
            // event log must have 1 hide even then.
            EXPECT_EQ(counters[i].hides, shown ? 0 : 1);
            cases[i].window->removeEventFilter(&counters[i]);
        }
    }
}

TEST_F(MainWindowTest, CaptureFrameDragDropAndSize)
{
    // The arguments are left, top, width and height.
    frame().placeFrame(100, 100, 120, 80);
    frame().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame()));
    // Right button: no drag, but its release drops.
    QTest::mousePress(frame().outline, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_FALSE(frame().DragActive);
    QTest::mousePress(frame().outline, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(frame().DragActive);
    // The grab was at (10, 10) and the pointer goes to (40, 30), a shift of (30, 20), which takes
    // the frame from (100, 100) to (130, 120).
    QTest::mouseMove(frame().outline, QPoint(40, 30));
    const QPoint moved = frame().pos();
    EXPECT_EQ(moved, QPoint(130, 120));
    // The frame has moved, so the same local point now lies further along on the screen. The drop
    // must store the position the last move reached, without shifting the frame once more.
    QTest::mouseRelease(frame().outline, Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_FALSE(frame().DragActive);
    EXPECT_EQ(param(Param::TargetLeft), moved.x());
    EXPECT_EQ(param(Param::TargetTop), moved.y());
    EXPECT_EQ(core->State().CaptureOrigin.X, moved.x());
    EXPECT_TRUE(frame().isVisible());

    // The drop copies the screen under the frame into the video picture.
    screen.Screen().SetPixel(moved.x() + 5, moved.y() + 6, Rgb(1, 2, 3));
    // No press comes before this release, so the copy is shown to depend on the release alone and
    // not on a finished drag.
    QTest::mouseRelease(frame().outline, Qt::MiddleButton, {}, QPoint(1, 1));
    EXPECT_EQ(core->State().Video.Pixel(5, 6), Rgb(1, 2, 3));
    // Also when the video is mirrored: the drop shows the screen as it is,
    // while the planes are filled mirrored.
    core->EditableParameters().SetParamInt(Param::VideoMirror, 1);
    ASSERT_TRUE(core->ApplyCurrentSettings().empty());
    // Guards the checks below, which would prove nothing about mirroring if the flag had not been
    // taken over.
    ASSERT_TRUE(core->State().MirrorVideo);
    // Read again and not taken from the earlier drag, because settings were applied in between.
    const QPoint at = frame().framePosition();
    screen.Screen().SetPixel(at.x() + 5, at.y() + 6, Rgb(4, 5, 6));
    QTest::mouseRelease(frame().outline, Qt::MiddleButton, {}, QPoint(1, 1));
    EXPECT_EQ(core->State().Video.Pixel(5, 6), Rgb(4, 5, 6));
    // Mirroring reverses the columns: in a picture 120 wide, column 5 ends up at 120 - 1 - 5 =
    // 114. The row stays the same.
    EXPECT_EQ(core->State().CaptureBitmap.Pixel(core->State().TargetWidth - 1 - 5, 6), Rgb(4, 5, 6));
    // Mirroring is switched off again so that the size checks run under ordinary settings.
    core->EditableParameters().SetParamInt(Param::VideoMirror, 0);
    ASSERT_TRUE(core->ApplyCurrentSettings().empty());

    // Width + at the cap stores 210 and the frame stays 200 wide.
    core->EditableParameters().SetParamInt(Param::TargetWidth, 200);
    ASSERT_TRUE(core->ApplyCurrentSettings().empty());
    EXPECT_EQ(frame().width(), 200);
    frame().widerItem->trigger();
    EXPECT_EQ(param(Param::TargetWidth), 210);
    EXPECT_EQ(frame().width(), 200);
    // Height - never goes below the limit.
    for (int i = 0; i < 40; ++i)
        frame().shorterItem->trigger();
    // Unlike the width at its upper end, where the parameter runs ahead of the frame, here both
    // stop at the limit.
    EXPECT_EQ(param(Param::TargetHeight), CaptureFrameWindow::MinSidePx);
    EXPECT_EQ(frame().height(), CaptureFrameWindow::MinSidePx);
}

TEST_F(MainWindowTest, ClosingTheCaptureFrameClosesTheProgramTheProperWay)
{
    main().show();
    frame().show();
    frame().close();
    // Closing the frame has to set off the main window's own closing. The saved profile and the
    // log entry below show that the full sequence ran and that the frame did not just disappear.
    EXPECT_TRUE(main().closing());
    EXPECT_TRUE(QFile::exists(core->ProfileFiles().profileFileName()));
    EXPECT_TRUE(logText().contains(QStringLiteral("Exit")));
}

TEST_F(MainWindowTest, CloseSequenceSavesProfileLogsExitAndKeepsWindowMarks)
{
    main().show();
    // The frame is placed directly, without a drop. The position must still reach the parameters
    // when the program closes, and before the profile is written, as the saved value 123 shows.
    frame().placeFrame(123, 45, 120, 80);
    // Closing hides the windows, and that must not be taken for the user switching them off: the 1
    // has to survive.
    core->EditableParameters().SetParamInt(Param::ShowMatrixWindow, 1);
    main().close();
    EXPECT_FALSE(main().isVisible());
    EXPECT_FALSE(frame().isVisible());
    EXPECT_EQ(param(Param::TargetLeft), 123);
    EXPECT_EQ(param(Param::TargetTop), 45);
    EXPECT_EQ(param(Param::ShowMatrixWindow), 1);
    const QString profile = core->ProfileFiles().profileFileName();
    QFile f(profile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("ParameterItem27=123")));
    EXPECT_TRUE(text.contains(QStringLiteral("[TApplication.RaspGlaz]")));
    const QStringList lines = logText().split(u'\n', Qt::SkipEmptyParts);
    // An ASSERT, because the next check indexes the last line but one.
    ASSERT_GE(lines.size(), 2);
    // One more line follows the Exit entry, so the entry is looked for just before the end.
    // Trimming removes a carriage return left by the split.
    EXPECT_TRUE(lines[lines.size() - 2].trimmed().endsWith(QStringLiteral("Exit"))) << logText().toStdString();
}

TEST_F(MainWindowTest, SetCurrentWhileRunningKeepsTheFrameHidden)
{
    main().show();
    core->ArmAutomaticStart([this] { return main().isVisible(); });
    // StartStop() reports the outcome: true here for a start, false below for a stop.
    ASSERT_TRUE(core->StartStop());
    EXPECT_FALSE(frame().isVisible());
    // Applying settings in the middle of a run must not bring the frame back.
    ASSERT_TRUE(core->ApplyCurrentSettings().empty());
    EXPECT_FALSE(frame().isVisible());
    EXPECT_FALSE(core->StartStop());
    EXPECT_TRUE(waitUntil([&] { return !core->Recognising(); }));
    // The frame returns only with the end of the run, so the wait has to come first.
    EXPECT_TRUE(frame().isVisible());
}

TEST_F(MainWindowTest, QuickF2PressesAllCount)
{
    activate(main());
    core->ArmAutomaticStart([this] { return main().isVisible(); });
    // Presses waiting on the event loop, as quick key presses do: the later
    // ones arrive while an earlier one is still being carried out (a Start
    // lets the screen repaint before its first frame).
    constexpr int Presses = 21;
    int pressed = 0;
    for (int i = 0; i < Presses; ++i)
        QTimer::singleShot(0, &main(), [&] {
            // The counter goes up only after the click has been delivered, so a press that is
            // still being carried out is not yet counted.
            QTest::keyClick(&main(), Qt::Key_F2);
            ++pressed;
        });
    // Both conditions are needed: the presses may all have been delivered while the core is still
    // working on them.
    ASSERT_TRUE(waitUntil([&] { return pressed == Presses && !core->Busy(); }));

    QStringList startStop;
    for (const QString& line : logText().split(u'\n', Qt::SkipEmptyParts)) {
        const QString text = line.trimmed();
        // Only lines ending in these words count. The text after the last ": " is kept, which
        // leaves the bare word whatever stands before it.
        if (text.endsWith(QStringLiteral(": Start")) || text.endsWith(QStringLiteral(": Stop")))
            startStop << text.section(QStringLiteral(": "), -1);
    }
    // A lost press would make the list shorter than 21. The order is checked separately below.
    ASSERT_EQ(startStop.size(), Presses) << logText().toStdString();
    for (int i = 0; i < Presses; ++i)
        EXPECT_EQ(startStop[i], i % 2 == 0 ? QStringLiteral("Start") : QStringLiteral("Stop")) << "press " << i + 1;
    EXPECT_TRUE(core->Recognising());
    // A stop request left over from an earlier press would end the last run by itself.
    EXPECT_FALSE(state().StopRequested);
    EXPECT_EQ(main().startStopItem->text(), QStringLiteral("Stop"));

    // (Showing the capture frame and the windows has taken the activation.)
    activate(main());
    // One more press ends the run, which also shows that the key still works after the burst.
    QTest::keyClick(&main(), Qt::Key_F2);
    EXPECT_TRUE(waitUntil([&] { return !core->Recognising(); }));
}

TEST_F(MainWindowTest, AnIdleClickSamplesWhatTheScreenShowsNow)
{
    main().show();
    // The screen changes after the last grab; the sample must come from the
    // change, not from the channel planes of the last frame.
    screen.Screen().Fill(Rgb(10, 200, 30));
    QTest::mousePress(main().views->videoPicture, Qt::RightButton, {}, QPoint(50, 40));
    const PlaneCell& cell = core->State().Plane(20, 20);
    EXPECT_EQ(cell.R, 10);
    EXPECT_EQ(cell.G, 200);
    EXPECT_EQ(cell.B, 30);
    // Taking the sample must leave the frame on the screen.
    EXPECT_TRUE(frame().isVisible());
}

TEST_F(MainWindowTest, MatrixSaveAppendsBmpOnceAndAsksBeforeReplacing)
{
    const QString base = dir.filePath(QStringLiteral("m"));
    // The first name already has its extension, the later ones do not. Both lead to the same file,
    // which is why the second save meets an existing one.
    dialogs.files.push_back(base + QStringLiteral(".bmp"));
    main().saveMatrixItem->trigger();
    EXPECT_TRUE(QFile::exists(base + QStringLiteral(".bmp")));
    EXPECT_FALSE(QFile::exists(base + QStringLiteral(".bmp.bmp")));
    // A new file needs no confirmation.
    EXPECT_TRUE(dialogs.questions.isEmpty());

    // Again: the file exists, the user says no, nothing is written.
    const qint64 size = QFileInfo(base + QStringLiteral(".bmp")).size();
    // Cutting the file to 10 bytes marks it: any write would change the size.
    QFile::resize(base + QStringLiteral(".bmp"), 10);
    dialogs.files.push_back(base);
    main().saveMatrixItem->trigger();
    // No answer has been queued for this question, and the unchanged size below shows that this
    // counts as a no.
    EXPECT_EQ(dialogs.questions.size(), 1);
    EXPECT_EQ(QFileInfo(base + QStringLiteral(".bmp")).size(), 10);
    dialogs.files.push_back(base);
    dialogs.answers.push_back(true);
    main().saveMatrixItem->trigger();
    // After a yes the file is written in full, so the size of the first save comes back. A new
    // QFileInfo is made for each check, because an existing one may cache the old size.
    EXPECT_EQ(QFileInfo(base + QStringLiteral(".bmp")).size(), size);
}

TEST_F(MainWindowTest, CancelledDialogsChangeNothingAndFailuresShowAnError)
{
    const QString profileBefore = core->ProfileFiles().profileFileName();
    // No file names are queued, so the dialogs end without a choice. The structure item must stay
    // first, because the last check of this test takes the first recorded request to be its own.
    for (QAction* a : {main().loadStructureItem, main().loadMatrixItem, main().saveMatrixItem, main().loadProfileItem,
                       main().languageFileItem, main().exportSamplesItem, main().importSamplesItem})
        a->trigger();
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_EQ(core->ProfileFiles().profileFileName(), profileBefore);

    // A language file that is a folder: an error box, the language stays.
    const QString title = main().startStopItem->text();
    // A folder exists as a path but cannot be read as a file, which forces a failure after a name
    // has been chosen.
    dialogs.files.push_back(dir.path());
    main().languageFileItem->trigger();
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_EQ(main().startStopItem->text(), title);

    // The structure dialog carries its filter and title.
    const FileDialogRequest& structure = dialogs.fileRequests.front();
    EXPECT_EQ(structure.filter, QStringLiteral("dat|*.dat"));
    EXPECT_EQ(structure.title, QString::fromStdString(core->Languages().GetMessageText(Msg::OpenStructureFile)));
}

} // namespace
} // namespace okulon

namespace okulon {
namespace {

TEST_F(MainWindowTest, ADumpHoldsEveryCaptionSectionAsTheLanguageGaveIt)
{
    // Every window takes exactly its section's lines and gives them back.
    for (const BuiltinLanguage language : {BuiltinLanguage::English, BuiltinLanguage::Russian}) {
        SCOPED_TRACE(static_cast<int>(language));
        const QStringList text = BuiltinLanguageText(language);
        // The text goes out to the windows here and is collected from them again by the dump, so a
        // caption lost or shifted on the way shows up as a difference between the two texts.
        core->EditableLanguages().ApplyLanguageText(text);
        ASSERT_TRUE(core->DumpCurrentLanguage());
        const QStringList dumped = core->Languages().currentText();
        // Only the caption sections are compared, one for each window. Checking them separately
        // lets the message name the section that differs.
        for (int k = Localisation::FirstCaptionSection;
             k < Localisation::FirstCaptionSection + Localisation::WindowCount; ++k)
            EXPECT_EQ(ExtractSection(dumped, k), ExtractSection(text, k)) << "section " << k;
    }
}

TEST_F(MainWindowTest, KeysNeverGoToOneOfOurOwnWindows)
{
    core->ArmAutomaticStart([this] { return main().isVisible(); });
    // (The log window's title changes with every line it shows.)
    for (QWidget* own : std::initializer_list<QWidget*>{&main(), &windows->Settings(), &windows->Matrix()}) {
        SCOPED_TRACE(own->windowTitle().toStdString());
        // Look-ups accumulate in this list, so those of the previous round are dropped.
        keys.LookedUpCaptions.clear();
        core->EditableParameters().SetParamText(ParamNumber(Param::ReceivingProgram), own->windowTitle().toStdString());
        ASSERT_TRUE(core->ApplyCurrentSettings().empty());
        ASSERT_TRUE(core->StartStop());
        // The window's own title is a caption that could be found, so the core has to leave out
        // the look-up itself, not merely discard its result.
        EXPECT_TRUE(keys.LookedUpCaptions.empty());
        core->StartStop();
        EXPECT_TRUE(waitUntil([&] { return !core->Recognising(); }));
    }
    // Another program's window is looked up as usual.
    core->EditableParameters().SetParamText(ParamNumber(Param::ReceivingProgram), "Clavirex");
    ASSERT_TRUE(core->ApplyCurrentSettings().empty());
    ASSERT_TRUE(core->StartStop());
    // The counter-check: another caption is looked up exactly once, so the empty lists above are
    // not due to a recorder that records nothing.
    EXPECT_EQ(keys.LookedUpCaptions, std::vector<std::string>{"Clavirex"});
    core->StartStop();
    EXPECT_TRUE(waitUntil([&] { return !core->Recognising(); }));
}

TEST_F(MainWindowTest, HugeGridValuesAreRefusedOrKeptWithoutHarm)
{
    // Ten thousand digits exceed the range of any built-in integer type, so the numeric parameters
    // meet overflow and not just a large value.
    const QString huge(10000, u'7');
    const QString hugeText(10000, u'x');
    for (const Param p : {Param::Wlim, Param::FramesPerSecond, Param::TargetWidth, Param::ReceivingProgram,
                          Param::StructureFile, Param::StructureColour, Param::LanguageFile}) {
        // Numeric parameters get digits, so that it is their size and not their form that is
        // tried. The others get a long text that names no real file, language or colour.
        const bool numeric = p == Param::Wlim || p == Param::FramesPerSecond || p == Param::TargetWidth;
        core->EditableParameters().SetParamText(ParamNumber(p), (numeric ? huge : hugeText).toStdString());
    }
    // The result is not checked, because errors are allowed here. What counts is that the program
    // can still start, stop and close afterwards.
    core->ApplyCurrentSettings();
    core->ArmAutomaticStart([this] { return main().isVisible(); });
    main().startStopItem->trigger();
    EXPECT_TRUE(core->Recognising());
    main().startStopItem->trigger();
    EXPECT_TRUE(waitUntil([&] { return !core->Recognising(); }));
    // The frame's cap of 200 has to hold for this width as well.
    EXPECT_LE(frame().width(), 200);
    // Closing writes the profile, so saving is also tried with whatever the parameters hold by
    // now.
    main().close();
    EXPECT_TRUE(QFile::exists(core->ProfileFiles().profileFileName()));
}

} // namespace
} // namespace okulon
