// The three diagram windows over a real application core, under the offscreen
// platform: each one sizes its engine picture, shows it as the engine drew it
// with the labels over it, follows its menu toggle and takes its captions.
#include "ProgramFixture.h"

#include "Diagrams.h"
#include "StripesWindow.h"
#include "StructuresWindow.h"
#include "ChannelsWindow.h"
#include "IniFile.h"
#include "Localisation.h"
#include "VideoPicture.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace okulon {
namespace {

// One diagram window as the tests walk them.
struct Diagram {
    // Also the window's name in the profile: the geometry test builds the section and the key
    // prefix from it, so a change here changes which entries are looked up.
    const char* name;
    // The accessors take the windows or the state as an argument instead of keeping a reference,
    // so the table is tied to no fixture and can be built anew in each test.
    std::function<DiagramWindow&(ProgramWindows&)> window;
    std::function<QWidget&(ProgramWindows&)> picture;
    std::function<const Bitmap&(const TrackerState&)> bitmap;
    std::function<std::vector<DiagramLabel>(const TrackerState&)> labels;
    // A pointer to a member of MainWindow; the tests apply it to the fixture's main window with .*
    // to get the action.
    QAction* MainWindow::*item;
    Param parameter;
    Qt::Key key;
    // Columns left of this one may carry labels.
    int labelStrip;
};

// The lambdas that give a reference spell out their return type. Without it the type would be
// deduced as a value, and for the bitmaps the reference would then point to a temporary copy. The
// structures diagram has no labels, so its strip is 0 and its whole picture is compared.
std::vector<Diagram> Diagrams()
{
    return {
        {"Form_Pol", [](ProgramWindows& w) -> DiagramWindow& { return w.Stripes(); },
         [](ProgramWindows& w) -> QWidget& { return *w.Stripes().stripesPicture; },
         [](const TrackerState& s) -> const Bitmap& { return s.Diagram.Stripes.Picture; },
         [](const TrackerState& s) { return s.Diagram.Stripes.Labels; }, &MainWindow::stripesItem,
         Param::ShowStripesDiagram, Qt::Key_F7, StripeLabelStrip},
        {"Form_sot", [](ProgramWindows& w) -> DiagramWindow& { return w.Channels(); },
         [](ProgramWindows& w) -> QWidget& { return *w.Channels().channelsPicture; },
         [](const TrackerState& s) -> const Bitmap& { return s.Diagram.Channels.Picture; },
         [](const TrackerState& s) { return s.Diagram.Channels.Labels; }, &MainWindow::channelsItem,
         Param::ShowChannelsDiagram, Qt::Key_F8, ChannelLabelStrip},
        {"Form_Sco9", [](ProgramWindows& w) -> DiagramWindow& { return w.Structures(); },
         [](ProgramWindows& w) -> QWidget& { return *w.Structures().structuresPicture; },
         [](const TrackerState& s) -> const Bitmap& { return s.Diagram.Structures; },
         [](const TrackerState&) { return std::vector<DiagramLabel>{}; }, &MainWindow::structuresItem,
         Param::ShowStructuresDiagram, Qt::Key_F9, 0},
    };
}

// The third colour component of the test pattern stays fixed while the other two follow column and
// row, so a shifted or mirrored picture does not match.
constexpr int PatternBlue = 77;

class DiagramWindowsTest : public test::ProgramFixture {
protected:
    // Shows the window through its menu item, as the user does.
    void showThroughMenu(const Diagram& d)
    {
        main().show();
        QAction* item = main().*(d.item);
        // The item is a toggle: triggering it when it is already checked would hide the window.
        if (!item->isChecked())
            item->trigger();
        // A fatal failure here leaves only this helper; the calling test goes on with its next
        // line.
        ASSERT_TRUE(d.window(*windows).isVisible());
    }
};

TEST_F(DiagramWindowsTest, EachWindowSizesItsEnginePictureEvenToAbsurdSizes)
{
    struct Size {
        int width;
        int height;
    };
    const Size sizes[] = {{1, 1}, {4000, 4000}, {1, 4000}, {320, 120}, {333, 221}};
    for (const Diagram& d : Diagrams()) {
        showThroughMenu(d);
        DiagramWindow& w = d.window(*windows);
        for (const Size& size : sizes) {
            SCOPED_TRACE(std::string(d.name) + " " + std::to_string(size.width) + " x " + std::to_string(size.height));
            w.resize(size.width, size.height);
            // The platform may refuse a size; the engine follows what the window got.
            const Bitmap& picture = d.bitmap(state());
            // The engine picture follows the window only up to MaxDiagramSide on each side,
            // whereas the picture widget below must keep the full window size. The expected value
            // therefore comes from the size the window really has, not from the one asked for.
            EXPECT_EQ(picture.Width(), std::min(w.width(), MaxDiagramSide));
            EXPECT_EQ(picture.Height(), std::min(w.height(), MaxDiagramSide));
            EXPECT_EQ(d.picture(*windows).size(), w.size());
            // grab() makes the widget paint, so the paint code runs at the extreme sizes as well.
            EXPECT_FALSE(d.picture(*windows).grab().isNull());
        }
    }
}

TEST_F(DiagramWindowsTest, EachWindowShowsTheEnginePictureAsDrawnWithItsLabelsOverIt)
{
    for (const Diagram& d : Diagrams()) {
        SCOPED_TRACE(d.name);
        showThroughMenu(d);
        DiagramWindow& w = d.window(*windows);
        w.resize(ChannelsWindow::DefaultWidthPx, ChannelsWindow::DefaultHeightPx);
        // A picture no plain background can pass for, as if a pass had drawn it.
        Bitmap& picture = const_cast<Bitmap&>(d.bitmap(state()));
        // Columns left of the strip keep the engine's own drawing, because the label check below
        // needs it as the background to compare with.
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = d.labelStrip; x < picture.Width(); ++x)
                picture.SetPixel(x, y, Rgb(x, y, PatternBlue));
        // The pattern was written straight into the bitmap, so the views have to be told by hand
        // that the pictures changed. Both calls are made for each diagram, which spares a case per
        // window.
        views.StripesChanged();
        views.PointDiagramsChanged();
        // Both images are brought to one format without transparency, so that equal colours
        // compare equal whatever format they came in.
        const QImage engine = ToImage(d.bitmap(state())).convertToFormat(QImage::Format_RGB32);
        const QImage drawn = d.picture(*windows).grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Must be fatal, since the loops below use the engine picture's coordinates to read the
        // drawn one.
        ASSERT_EQ(drawn.size(), engine.size());
        // Right of the label strip the window shows the engine's pixels unchanged.
        int differing = 0;
        for (int y = 0; y < engine.height(); ++y)
            for (int x = d.labelStrip; x < engine.width(); ++x)
                differing += drawn.pixel(x, y) != engine.pixel(x, y);
        EXPECT_EQ(differing, 0);

        // Every label leaves ink where the engine drew only its background.
        const QFontMetrics metrics(d.picture(*windows).font());
        int checked = 0;
        for (const DiagramLabel& label : d.labels(state())) {
            SCOPED_TRACE(label.Text);
            // Measured with the picture widget's own font, from the label's position as the top
            // left corner.
            const QRect box(label.X, label.Y, metrics.horizontalAdvance(QString::fromStdString(label.Text)),
                            metrics.height());
            // The stripes' last row number lies below the last row, off the picture.
            if (!engine.rect().contains(box))
                continue;
            int ink = 0;
            // bottom() and right() of a QRect are the last row and column inside it, hence the <=:
            // a box 12 high at y = 5 covers rows 5 to 16.
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    ink += drawn.pixel(x, y) != engine.pixel(x, y);
            EXPECT_GT(ink, 0);
            ++checked;
        }
        // Keeps the loop from passing by skipping everything: a diagram with labels must have had
        // at least one that fits the picture, and the structures diagram, which has none, must
        // have had none checked.
        EXPECT_EQ(checked > 0, !d.labels(state()).empty());
    }
}

TEST_F(DiagramWindowsTest, TheLabelsAreThoseOfTheEngineAtTheDesignSizes)
{
    // The stripes' row numbers and the channel names appear at the design
    // sizes, so the label test above is not vacuous there.
    main().show();
    windows->Stripes().show();
    windows->Channels().show();
    windows->Stripes().resize(StripesWindow::DefaultWidthPx, StripesWindow::DefaultHeightPx);
    windows->Channels().resize(ChannelsWindow::DefaultWidthPx, ChannelsWindow::DefaultHeightPx);
    EXPECT_FALSE(state().Diagram.Stripes.Labels.empty());
    // Must be fatal, because front() on an empty vector is undefined.
    ASSERT_EQ(state().Diagram.Channels.Labels.size(), static_cast<std::size_t>(DiagramChannels));
    EXPECT_EQ(state().Diagram.Channels.Labels.front().Text, "R");
}

TEST_F(DiagramWindowsTest, ShowingAndHidingTellsTheEngine)
{
    main().show();
    // Showing comes before hiding, so the second pass has visible windows to hide. setVisible goes
    // past the menu items, which shows that the engine's flags follow the windows themselves.
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        windows->Stripes().setVisible(shown);
        windows->Channels().setVisible(shown);
        windows->Structures().setVisible(shown);
        EXPECT_EQ(state().Diagram.Stripes.Shown, shown);
        EXPECT_EQ(state().Diagram.Channels.Shown, shown);
        EXPECT_EQ(state().Diagram.StructuresShown, shown);
    }
}

TEST_F(DiagramWindowsTest, MenuItemsWithTheirKeysShowTheWindowsAndClosingUnchecksThem)
{
    for (const Diagram& d : Diagrams()) {
        SCOPED_TRACE(d.name);
        main().show();
        QAction* item = main().*(d.item);
        EXPECT_EQ(item->shortcut(), QKeySequence(d.key));
        DiagramWindow& w = d.window(*windows);
        // Brings the item to unchecked whatever state the start left it in, so that the next
        // trigger has to show the window.
        if (item->isChecked())
            item->trigger();
        ASSERT_FALSE(w.isVisible());
        item->trigger();
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(item->isChecked());
        EXPECT_EQ(param(d.parameter), 1);

        // The spy must exist before the close, as it counts only signals sent after its creation.
        QSignalSpy closed(&w, &DiagramWindow::closeRequested);
        w.close();
        EXPECT_EQ(closed.count(), 1);
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(item->isChecked());
        // Closing has to reach the parameter as well as the menu item, else the two would disagree
        // about whether the window is shown.
        EXPECT_EQ(param(d.parameter), 0);
    }
}

TEST_F(DiagramWindowsTest, LosingTheFocusSavesTheGeometryInTheProfile)
{
    const QRect place(130, 70, 333, 177);
    for (const Diagram& d : Diagrams()) {
        SCOPED_TRACE(d.name);
        DiagramWindow& w = d.window(*windows);
        // The profile keeps the frame's position and the client size.
        w.move(place.topLeft());
        w.resize(place.size());
        // The event is sent by hand, so the test does not depend on a real change of focus.
        // sendEvent returns only after the window has handled it, so the profile can be read
        // straight away.
        QEvent deactivate(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(&w, &deactivate);
        // A new document for each window reads the file from disk, so the values compared are the
        // saved ones.
        IniDocument ini;
        ASSERT_TRUE(ini.load(core->ProfileFiles().defaultProfileFile()));
        // For Form_Pol this gives the section TApplication.Form_Pol and keys such as
        // Form_Pol_Left, which must hold 130, and Form_Pol_Width, which must hold 333.
        const QString section = QStringLiteral("TApplication.") + QString::fromLatin1(d.name);
        const QString prefix = QString::fromLatin1(d.name) + QLatin1Char('_');
        EXPECT_EQ(ini.value(section, prefix + "Left"), QString::number(place.left()));
        EXPECT_EQ(ini.value(section, prefix + "Top"), QString::number(place.top()));
        EXPECT_EQ(ini.value(section, prefix + "Width"), QString::number(place.width()));
        EXPECT_EQ(ini.value(section, prefix + "Height"), QString::number(place.height()));
    }
}

TEST_F(DiagramWindowsTest, TheStructuresWindowTakesTheSizeOfTheConfiguration)
{
    // Rules out an empty match, where window, picture and configuration would agree only because
    // they are all 0. The test itself never resizes the window.
    ASSERT_GT(state().StructuresDiagramWidth, 0);
    EXPECT_EQ(windows->Structures().width(), state().StructuresDiagramWidth);
    EXPECT_EQ(windows->Structures().height(), state().StructuresDiagramHeight);
    EXPECT_EQ(state().Diagram.Structures.Width(), state().StructuresDiagramWidth);
    EXPECT_EQ(state().Diagram.Structures.Height(), state().StructuresDiagramHeight);
}

TEST_F(DiagramWindowsTest, LanguagesSetTheStripesAndChannelsTitlesAndLeaveTheStructuresTitle)
{
    // Kept from before any language is applied, so each pass can compare the title with it.
    const QString structuresTitle = windows->Structures().windowTitle();
    EXPECT_EQ(structuresTitle, QStringLiteral("Structures Diagram"));
    for (const BuiltinLanguage language : {BuiltinLanguage::Russian, BuiltinLanguage::English}) {
        SCOPED_TRACE(static_cast<int>(language));
        const QStringList text = BuiltinLanguageText(language);
        core->EditableLanguages().ApplyLanguageText(text);
        const QStringList stripes = ExtractSection(text, Localisation::FirstCaptionSection + Localisation::FormPol);
        const QStringList channels = ExtractSection(text, Localisation::FirstCaptionSection + Localisation::FormSot);
        // The sizes are checked first, and fatally, because front() below needs a list that is not
        // empty.
        ASSERT_EQ(stripes.size(), StripesWindow::CaptionLines);
        ASSERT_EQ(channels.size(), ChannelsWindow::CaptionLines);
        EXPECT_EQ(windows->Stripes().windowTitle(), stripes.front());
        EXPECT_EQ(windows->Channels().windowTitle(), channels.front());
        EXPECT_EQ(windows->Structures().windowTitle(), structuresTitle);
    }
}

} // namespace
} // namespace okulon
