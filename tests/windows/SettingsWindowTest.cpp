/*
 * Runs the settings window over a real application core in a temporary folder, with dialogs
 * answered from queues that a test fills in advance. A test changes the store or queues an answer,
 * acts through the grid or a menu item, and then looks at the store, the applied state, the window
 * and the log. Text in the store and the state in force are separate: a grid edit reaches the
 * core's state only when the settings are applied. An empty answer queue stands for a cancelled
 * dialog.
 */
#include "SettingsWindow.h"

#include "ApplicationCore.h"
#include "CaptionTree.h"
#include "FakeDialogs.h"
#include "ManualClock.h"
#include "ParameterTableModel.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <memory>

using namespace okulon;
using okulon::test::FakeDialogs;

namespace {

constexpr int Value = ParameterTableModel::ValueColumn;
constexpr int Comment = ParameterTableModel::CommentColumn;

// Parameter numbers start at 1 and grid rows at 0, so number 5 is in row 4.
int RowOf(Param p)
{
    return ParamNumber(p) - 1;
}

class SettingsWindowTest : public ::testing::Test {
protected:
    // The order matters: the window takes the core by reference, so the core comes first, and the
    // defaults are loaded before the window is built so that it starts on a filled store. Only the
    // clock port is set; these tests need no screen or keys.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        CorePorts ports;
        ports.Clock = &clock;
        core = std::make_unique<ApplicationCore>(dir.filePath(QStringLiteral("okulon")), ports);
        ASSERT_TRUE(core->LoadBuiltInDefaults().empty());
        form = std::make_unique<SettingsWindow>(*core, dialogs);
    }

    ParameterStore& store() { return core->EditableParameters(); }
    QString cell(int row) { return store().value(row); }

    // The user double-clicks the cell: it becomes the current one first.
    void doubleClick(int row, int column = Value)
    {
        // Calls the editor directly, without a mouse event. The editor works on the current cell,
        // so setting the index has to come first.
        form->sg->setCurrentIndex(form->gridModel()->index(row, column));
        form->editCurrentCell();
    }

    // Adds up the requests of the six dialog kinds, so that one comparison can show that no dialog
    // opened. Error boxes are not counted and have to be checked apart.
    int dialogsAsked() const
    {
        return static_cast<int>(dialogs.fileRequests.size() + dialogs.folderTitles.size()
                                + dialogs.colourRequests.size() + dialogs.fontRequests.size()
                                + dialogs.numberRequests.size() + dialogs.keyCodeRequests.size());
    }

    QStringList logLines() { return core->ProgramLog()->lines(); }

    // The window is declared last and so destroyed first, while the core and the dialogs it was
    // given still exist.
    QTemporaryDir dir;
    ManualClock clock;
    FakeDialogs dialogs;
    std::unique_ptr<ApplicationCore> core;
    std::unique_ptr<SettingsWindow> form;
};

TEST_F(SettingsWindowTest, DesignLookWithoutAProfile)
{
    EXPECT_EQ(form->pos(), QPoint(SettingsWindow::DefaultLeftPx, SettingsWindow::DefaultTopPx));
    EXPECT_EQ(form->size(), QSize(SettingsWindow::DefaultWidthPx, SettingsWindow::DefaultHeightPx));
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form->font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(form->font().pointSize(), SettingsWindow::FontPointSize);
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(form->sg->model(), form->gridModel());
    EXPECT_EQ(form->sg->columnWidth(ParameterTableModel::IndexColumn), ParameterTableModel::IndexColumnWidthPx);
    // The width of the value column is the store's to keep, so it is compared with the store and
    // not with a constant.
    EXPECT_EQ(form->sg->columnWidth(Value), store().valueColumnWidth());
}

TEST_F(SettingsWindowTest, EditorKindsOfTheRows)
{
    // Whole-number parameters open the number editor, the keys and actions
    // the key-code chooser, the rest as the built-in list says.
    const std::set<int> numbers{4,  5,  6,  7,  8,  9,  13, 14, 15, 19, 21, 22, 23, 24, 25, 26, 27,
                                28, 32, 33, 34, 35, 46, 47, 48, 50, 61, 62, 63, 64, 65, 66, 67, 68};
    // Two ways of counting meet in this loop: the first comparisons use the row, the set and the
    // range 111 to 115 use the number. Number 4 of the set is row 3, and the action range covers
    // rows 110 to 114. A row that fits no case must have an empty kind, so an editor added by
    // mistake fails too.
    for (int row = 0; row < store().rows(); ++row) {
        const int n = row + 1;
        const QString kind = form->editorKind(row);
        if (row == 1 || row == 11 || row == 48)
            EXPECT_EQ(kind, QStringLiteral("O")) << row;
        else if (row == 17)
            EXPECT_EQ(kind, QStringLiteral("C")) << row;
        else if (row == 50)
            EXPECT_EQ(kind, QStringLiteral("D")) << row;
        else if (n >= 111 && n <= 115)
            EXPECT_EQ(kind, QStringLiteral("A")) << row;
        else if (numbers.count(n))
            EXPECT_EQ(kind, QStringLiteral("K")) << row;
        else
            EXPECT_TRUE(kind.isEmpty()) << row;
    }
}

TEST_F(SettingsWindowTest, KeyAndActionRowsOpenTheKeyCodeChooser)
{
    const int row = RowOf(Param::NoSampleKey);
    // The cell holds a key code followed by a second number. The chooser starts at 32, and the
    // answer 13 replaces that first number only, which gives "13 2".
    store().setValue(row, QStringLiteral("32 2"));
    dialogs.keyCodes.push_back(13);
    doubleClick(row);
    ASSERT_EQ(dialogs.keyCodeRequests, std::vector<int>{32});
    EXPECT_EQ(cell(row), QStringLiteral("13 2"));
    // A number row opens the number editor.
    dialogs.numbers.push_back(25);
    // The answer 25 is queued as a number, so it can be used only if this row opens the number
    // editor and not the key-code chooser.
    doubleClick(RowOf(Param::Wlim));
    EXPECT_EQ(dialogs.numberRequests.size(), 1u);
    EXPECT_EQ(store().GetParamInt(Param::Wlim), 25);
}

TEST(SettingsWindowLook, RowNumbersReadableOnEveryRowColour)
{
    // Pairs of a row colour and the text colour expected on it. Two similar blues fall on
    // different sides: 0x8080FF takes black text and the darker 0x5283FE takes white.
    const std::pair<QRgb, QColor> cases[] = {
        {0x8080FF, Qt::black}, {0xFF0000, Qt::white}, {0xCD0000, Qt::white}, {0xFF7F00, Qt::black},
        {0x0000FF, Qt::white}, {0xFFD700, Qt::black}, {0xFF34B3, Qt::white}, {0xFFFF00, Qt::black},
        {0x5283FE, Qt::white}, {0xFFFFFF, Qt::black},
    };
    // The constants have no alpha part. QColor::fromRgb ignores alpha, so the colours are opaque
    // all the same.
    for (const auto& [rgb, text] : cases)
        EXPECT_EQ(SettingsWindow::ReadableTextColour(QColor::fromRgb(rgb)), text) << std::hex << rgb;
}

TEST_F(SettingsWindowTest, EditorsByKind)
{
    // Row 100 holds text the editors can be tried on; its kind is set per case.
    const int row = RowOf(Param::ReceivingProgram);
    // One double-click on a cell of a given kind. A case without an answer leaves the queues
    // empty, which means the user cancels, and the text must then stay as it was.
    struct Case {
        const char* name;
        const char* kind;
        QString before;
        std::function<void(FakeDialogs&)> answer;
        QString after;
        int asked;  // dialogs opened
        int errors; // error boxes shown
        // Looks at what the dialog was opened with. It may be empty, and it runs only when a
        // dialog was asked for.
        std::function<void(const FakeDialogs&)> check;
    };
    // The pairs show how text is read and written. " 2.50" opens the number editor at 2.5, and an
    // answer of 12.0 is written as "12". " ff8000 " is read as 255, 128, 0 in spite of the spaces,
    // and the answer 0, 128, 255 becomes "0080FF". Text that is no number gives an error box and
    // no dialog, while text that is no colour gives neither.
    const Case cases[] = {
        {"number confirmed", "K", " 2.50", [](FakeDialogs& d) { d.numbers.push_back(3.25); }, "3.25", 1, 0,
         [](const FakeDialogs& d) { ASSERT_FALSE(d.numberRequests.empty()); EXPECT_EQ(d.numberRequests.front(), 2.5); }},
        {"number whole", "K", "7", [](FakeDialogs& d) { d.numbers.push_back(12.0); }, "12", 1, 0, {}},
        {"number cancelled", "K", "7", {}, "7", 1, 0, {}},
        {"not a number", "K", "abc", [](FakeDialogs& d) { d.numbers.push_back(1.0); }, "abc", 0, 1, {}},
        {"colour confirmed", "C", " ff8000 ", [](FakeDialogs& d) { d.colours.push_back(QColor(0, 128, 255)); },
         "0080FF", 1, 0, [](const FakeDialogs& d) { ASSERT_FALSE(d.colourRequests.empty()); EXPECT_EQ(d.colourRequests.front(), QColor(255, 128, 0)); }},
        {"colour cancelled", "C", "FF8000", {}, "FF8000", 1, 0, {}},
        {"colour text invalid", "C", "FF80", [](FakeDialogs& d) { d.colours.push_back(Qt::red); }, "FF80", 0, 0, {}},
        {"font name", "F", "Arial", [](FakeDialogs& d) { d.fonts.push_back(FontChoice{"Courier", 20, Qt::red}); },
         "Courier", 1, 0, [](const FakeDialogs& d) { ASSERT_FALSE(d.fontRequests.empty()); EXPECT_EQ(d.fontRequests.front().family, "Arial"); }},
        {"font cancelled", "F", "Arial", {}, "Arial", 1, 0, {}},
        {"open file", "O", "a.dat", [](FakeDialogs& d) { d.files.push_back(QStringLiteral("/x/b.dat")); },
         "/x/b.dat", 1, 0, [](const FakeDialogs& d) { ASSERT_FALSE(d.fileRequests.empty()); EXPECT_EQ(d.fileRequests.front().initialPath, "a.dat"); }},
        {"open cancelled", "O", "a.dat", {}, "a.dat", 1, 0, {}},
        {"save file", "S", "a.dat", [](FakeDialogs& d) { d.files.push_back(QStringLiteral("/x/c.dat")); },
         "/x/c.dat", 1, 0, [](const FakeDialogs& d) { ASSERT_FALSE(d.fileRequests.empty()); EXPECT_EQ(d.fileRequests.front().initialPath, "a.dat"); }},
        {"save cancelled", "S", "a.dat", {}, "a.dat", 1, 0, {}},
        {"folder", "D", "/old", [](FakeDialogs& d) { d.folders.push_back(QStringLiteral("/new")); }, "/new", 1, 0,
         {}},
        {"folder cancelled", "D", "/old", {}, "/old", 1, 0, {}},
        {"key code", "A", "32 2", [](FakeDialogs& d) { d.keyCodes.push_back(65); }, "65 2", 1, 0,
         [](const FakeDialogs& d) { ASSERT_FALSE(d.keyCodeRequests.empty()); EXPECT_EQ(d.keyCodeRequests.front(), 32); }},
        {"key code alone", "A", "13", [](FakeDialogs& d) { d.keyCodes.push_back(9); }, "9", 1, 0, {}},
        {"key code cancelled", "A", "32 2", {}, "32 2", 1, 0, {}},
        {"key code not a number", "A", "x 2", [](FakeDialogs& d) { d.keyCodes.push_back(65); }, "x 2", 0, 1, {}},
        {"no kind", "", "text", [](FakeDialogs& d) { d.files.push_back(QStringLiteral("/x")); }, "text", 0, 0, {}},
        {"unknown kind", "Z", "text", [](FakeDialogs& d) { d.files.push_back(QStringLiteral("/x")); }, "text", 0, 0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears requests, errors and unused answers: "not a number" leaves its 1.0 in the queue,
        // which a later case could otherwise take. Assigning keeps the same object, the one the
        // window was given.
        dialogs = FakeDialogs();
        // As many empty strings as there are rows, so that only the row under test has an editor.
        QStringList kinds(store().rows());
        kinds[row] = QString::fromLatin1(c.kind);
        form->setEditorKinds(kinds);
        store().setValue(row, c.before);
        if (c.answer)
            c.answer(dialogs);

        doubleClick(row);

        // Compared as standard strings so that a failure prints readable text.
        EXPECT_EQ(cell(row).toStdString(), c.after.toStdString());
        EXPECT_EQ(dialogsAsked(), c.asked);
        EXPECT_EQ(dialogs.errors.size(), c.errors);
        if (c.check && dialogsAsked() > 0)
            c.check(dialogs);
        // Whatever the editor did, the value cell is current again.
        EXPECT_EQ(form->sg->currentIndex(), form->gridModel()->index(row, Value));
    }
}

TEST_F(SettingsWindowTest, BuiltInColourAndPathEditorsWriteTheCell)
{
    // The built-in kinds are in force here, not set by hand. The three parts are written as two
    // hex digits each, without a leading mark: 0x12, 0x34 and 0x56 make "123456".
    dialogs.colours.push_back(QColor(0x12, 0x34, 0x56));
    doubleClick(RowOf(Param::StructureColour));
    EXPECT_EQ(store().paramText(Param::StructureColour), QStringLiteral("123456"));

    dialogs.folders.push_back(dir.filePath(QStringLiteral("samples")));
    doubleClick(RowOf(Param::SamplesFolder));
    EXPECT_EQ(store().paramText(Param::SamplesFolder), dir.filePath(QStringLiteral("samples")));
}

TEST_F(SettingsWindowTest, FontEditorOverThreeRows)
{
    // A font edit that spreads over consecutive cells: name, size, colour. Near the end of the
    // grid fewer cells are left, and the editor has to manage with those.
    struct Case {
        const char* name;
        int row; // counted from the last row: 0 = last
        QStringList before; // the rows from `row` on
        FontChoice expectedInitial;
        QStringList after;
    };
    const FontChoice chosen{QStringLiteral("Courier"), 12, QColor(1, 2, 3)};
    // A size that cannot be read, or has no row, opens the dialog with 8 points, and a missing
    // colour with black. "green" counts as no colour too: the cell wants hex digits, not a colour
    // name. With one row left only the name is written.
    const Case cases[] = {
        {"three rows", 2, {"Arial", "10", "00FF00"}, {"Arial", 10, QColor(0, 255, 0)}, {"Courier", "12", "010203"}},
        {"size not a number, no colour", 2, {"Arial", "big", "green"}, {"Arial", 8, Qt::black},
         {"Courier", "12", "010203"}},
        {"no colour row", 1, {"Arial", "10"}, {"Arial", 10, Qt::black}, {"Courier", "12"}},
        {"last row", 0, {"Arial"}, {"Arial", 8, Qt::black}, {"Courier"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs = FakeDialogs();
        // Counts back from the end: with 125 rows, a distance of 2 gives row 122, and the font
        // uses rows 122 to 124.
        const int first = store().rows() - 1 - c.row;
        QStringList kinds(store().rows());
        // "F2" is the kind that also uses the rows below, where plain "F" writes the name alone.
        kinds[first] = QStringLiteral("F2");
        form->setEditorKinds(kinds);
        for (int i = 0; i < c.before.size(); ++i)
            store().setValue(first + i, c.before[i]);
        dialogs.fonts.push_back(chosen);

        doubleClick(first);

        // Must hold before the request is read by index below.
        ASSERT_EQ(dialogs.fontRequests.size(), 1u);
        EXPECT_EQ(dialogs.fontRequests[0].family, c.expectedInitial.family);
        EXPECT_EQ(dialogs.fontRequests[0].pointSize, c.expectedInitial.pointSize);
        EXPECT_EQ(dialogs.fontRequests[0].colour, c.expectedInitial.colour);
        for (int i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(cell(first + i).toStdString(), c.after[i].toStdString()) << i;
    }
}

TEST_F(SettingsWindowTest, DoubleClickOutsideTheValueCellsDoesNothing)
{
    // Every row has an editor here, so only the place decides.
    form->setEditorKinds(QStringList(store().rows(), QStringLiteral("O")));
    struct Case {
        const char* name;
        int row;
        int column;
    };
    // The first two cases use a row whose value cell does open an editor, so the column alone
    // stops them. The third is the right column in row 0, which holds a title.
    const Case cases[] = {
        {"comment column", RowOf(Param::StructureFile), Comment},
        {"index column", RowOf(Param::StructureFile), ParameterTableModel::IndexColumn},
        {"title row", 0, Value},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.files.push_back(QStringLiteral("/x"));
        // The whole value column is kept for comparison, so a write to some other row would show
        // up as well.
        const QStringList before = store().values();
        doubleClick(c.row, c.column);
        EXPECT_EQ(dialogsAsked(), 0);
        EXPECT_EQ(store().values(), before);
    }
}

TEST_F(SettingsWindowTest, MouseDoubleClickOpensTheEditor)
{
    // The view has to be shown and the row scrolled into sight, because the clicks below go to
    // real viewport positions. A row outside the viewport could not be hit.
    form->show();
    const QModelIndex index = form->gridModel()->index(RowOf(Param::StructureFile), Value);
    form->sg->scrollTo(index);
    dialogs.files.push_back(QStringLiteral("/x/other.dat"));
    const QPoint centre = form->sg->visualRect(index).center();
    // The single click comes first, as with a real mouse, and makes the cell current. The
    // double-click then edits it.
    QTest::mouseClick(form->sg->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(form->sg->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(store().paramText(Param::StructureFile), QStringLiteral("/x/other.dat"));
}

TEST_F(SettingsWindowTest, RowsWithoutCommentAreZeroHigh)
{
    // The defaults have no comment for these parameters, and that is what hides their rows.
    for (const Param p : {Param::ListPanelHeight, Param::ReportInterval, Param::ShowStructuresDiagram,
                          Param::ShowEventLog, Param::Spare68, Param::ExtraKey1, Param::ExtraKey4, Param::Spare116})
        EXPECT_EQ(form->sg->rowHeight(RowOf(p)), 0) << ParamNumber(p);
    // Parameters with a comment keep the normal height, which rules out that everything is hidden.
    for (const Param p : {Param::LanguageFile, Param::Wlim, Param::SamplesFolder, RowKey(3)})
        EXPECT_EQ(form->sg->rowHeight(RowOf(p)), ParameterTableModel::DefaultRowHeightPx) << ParamNumber(p);

    // A language with a comment for a hidden row shows it.
    QStringList comments = store().commentList();
    comments[RowOf(Param::Spare68)] = QStringLiteral("spare");
    // Setting the comments comes before applying the visibility, since the row heights are decided
    // from the comments present at that moment.
    store().setComments(comments);
    store().applyRowVisibility();
    EXPECT_EQ(form->sg->rowHeight(RowOf(Param::Spare68)), ParameterTableModel::DefaultRowHeightPx);
}

TEST_F(SettingsWindowTest, CommentColumnFollowsTheWindowAndTheValueColumn)
{
    // Worked out anew at each call from the window's present width and the store's value column,
    // so it can be used again after either has changed.
    const auto expected = [&] {
        return form->width() - ParameterTableModel::IndexColumnWidthPx - store().valueColumnWidth()
            - ParameterTableModel::WindowMarginPx;
    };
    form->show(); // a hidden window gets its resize events when shown
    EXPECT_EQ(form->sg->columnWidth(Comment), expected());
    form->resize(700, SettingsWindow::DefaultHeightPx);
    EXPECT_EQ(form->sg->columnWidth(Comment), expected());

    // The user drags the value column: the profile keeps the new width.
    form->sg->horizontalHeader()->resizeSection(Value, 150);
    // The drag goes from the header into the store, and the comment column gives way: 700 less 40,
    // 150 and 50 leaves 460.
    EXPECT_EQ(store().valueColumnWidth(), 150);
    EXPECT_EQ(form->sg->columnWidth(Comment), 700 - ParameterTableModel::IndexColumnWidthPx - 150
                                                  - ParameterTableModel::WindowMarginPx);

    // A drag stops where the value column would be too narrow to read, or too wide.
    for (const auto& [dragged, kept] : {std::pair{0, ParameterStore::MinValueColumnWidthPx},
                                        std::pair{ParameterStore::MaxValueColumnWidthPx + 1,
                                                  ParameterStore::MaxValueColumnWidthPx}}) {
        SCOPED_TRACE(dragged);
        // A width of 0 comes back as the minimum, and one pixel above the maximum as the maximum.
        // The header section must be set back too, or the grid would show a width that the store
        // does not hold.
        form->sg->horizontalHeader()->resizeSection(Value, dragged);
        EXPECT_EQ(store().valueColumnWidth(), kept);
        EXPECT_EQ(form->sg->columnWidth(Value), kept);
    }
    // Returns to an ordinary width, so the last check does not start from a limit.
    form->sg->horizontalHeader()->resizeSection(Value, 150);

    // A write lays out a comment column the user had changed.
    form->sg->horizontalHeader()->resizeSection(Comment, 20);
    // The parameter written has nothing to do with widths; the write itself brings the comment
    // column back from 20 to its computed width.
    store().SetParamInt(Param::Wlim, 30);
    EXPECT_EQ(form->sg->columnWidth(Comment), expected());
}

TEST_F(SettingsWindowTest, DrawsRowColoursAndColourSwatches)
{
    store().setParamText(Param::StructureColour, QStringLiteral("00FF00"));
    form->show();
    // Grabbing the viewport, not the whole table, gives an image in the same coordinates as
    // visualRect, so cell rectangles can be used on it directly.
    const QImage image = form->sg->viewport()->grab().toImage();

    // The index cell of row 3 carries the row's colour; row 2 has none.
    const QRect indexCell = form->sg->visualRect(form->gridModel()->index(3, ParameterTableModel::IndexColumn));
    // Sampled near the right edge and not in the middle, where the row number could be drawn over
    // the colour.
    EXPECT_EQ(image.pixelColor(indexCell.right() - 1, indexCell.center().y()), QColor(0xFF, 0, 0));
    const QRect swatchCell = form->sg->visualRect(form->gridModel()->index(RowOf(Param::StructureColour), Value));
    const QRect swatch = SettingsWindow::SwatchRect(swatchCell);
    // The swatch is filled with the cell's colour and has a black frame, so its centre and its
    // corner are checked apart.
    EXPECT_EQ(image.pixelColor(swatch.center()), QColor(0, 0xFF, 0));
    EXPECT_EQ(image.pixelColor(swatch.topLeft()), QColor(Qt::black));
    // A value that is no colour has no swatch.
    const QRect plainCell = form->sg->visualRect(form->gridModel()->index(RowOf(Param::Wlim), Value));
    // Looks for the frame at the place where a swatch would have its corner.
    EXPECT_NE(image.pixelColor(SettingsWindow::SwatchRect(plainCell).topLeft()), QColor(Qt::black));
}

TEST_F(SettingsWindowTest, CaptionWalkInOrder)
{
    QStringList captions;
    // Takes a component's own caption first and then goes down into what it owns, in order. It is
    // a std::function because the lambda has to call itself by name.
    std::function<void(ICaptioned&)> visit = [&](ICaptioned& c) {
        captions << c.caption();
        for (ICaptioned* o : c.ownedComponents())
            visit(*o);
    };
    visit(*form->captions());
    // The line before the menu is the one the language texts have beyond the components.
    const QStringList expected{"Settings", "Panel1", "Default labels", "Default settings", "", "Action",
                               "Set Current", "Load Profile", "Save Profile", "Load Settings Only",
                               "Reset Settings Only", "Reset Profile", "-", "Change Font", "About", "Close"};
    EXPECT_EQ(captions, expected);
    // The count covers the empty caption and the separator "-" as well, and equals the length of
    // the list above.
    EXPECT_EQ(CaptionCount(*form->captions()), 16);
    // These items and boxes are hidden but keep their places in the walk, so hiding one does not
    // shift the captions after it.
    EXPECT_FALSE(form->miChangeFont->isVisible());
    EXPECT_FALSE(form->miAbout->isVisible());
    // The window is not shown in this test, so isVisible would be false for any child. isVisibleTo
    // asks whether the box would appear if the window did.
    EXPECT_FALSE(form->GroupBox2->isVisibleTo(form.get()));
    EXPECT_FALSE(form->GroupBox4->isVisibleTo(form.get()));

    // The language walk reaches the window.
    ASSERT_TRUE(core->SetLanguage(QStringLiteral("Rus")).empty());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Настройки"));
}

TEST_F(SettingsWindowTest, CloseOnlyHides)
{
    struct Case {
        const char* name;
        std::function<void(SettingsWindow&)> close;
    };
    const Case cases[] = {
        {"title bar", [](SettingsWindow& f) { f.close(); }},
        {"menu", [](SettingsWindow& f) { f.miClose->trigger(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous pass left the window hidden, so it is shown again. The spy is new in each
        // pass too, and its count starts from 0.
        form->show();
        QSignalSpy closed(form.get(), &SettingsWindow::closedByUser);
        c.close(*form);
        EXPECT_TRUE(form->isHidden());
        EXPECT_EQ(closed.count(), 1);
        // The fixture owns the window through a unique_ptr. If closing deleted it, the pointer
        // would dangle and the window be deleted twice.
        EXPECT_FALSE(form->testAttribute(Qt::WA_DeleteOnClose));
    }
}

TEST_F(SettingsWindowTest, SetCurrentAppliesTheGrid)
{
    // These writes change only the text in the grid. The state and the window title follow when
    // the menu item applies them.
    store().setParamText(Param::Wlim, QStringLiteral("55"));
    store().setParamText(Param::LanguageFile, QStringLiteral("Rus"));
    form->miSetCurrentProfile->trigger();
    EXPECT_EQ(core->State().Wlim, 55);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Настройки"));
    EXPECT_TRUE(dialogs.errors.isEmpty());

    // A value the configuration rejects is shown and logged.
    store().setParamText(Param::ChannelFormula, QStringLiteral("1x"));
    form->miSetCurrentProfile->trigger();
    ASSERT_EQ(dialogs.errors.size(), 1);
    // The error names the profile file, although the bad value was typed into the grid.
    EXPECT_TRUE(dialogs.errors[0].contains(core->ProfileFiles().profileFileName()));
    EXPECT_TRUE(logLines().last().contains(QStringLiteral("channel formula")));
}

TEST_F(SettingsWindowTest, LoadProfileWithAndWithoutApply)
{
    // A profile in Russian with its own Wlim and window width.
    const QString file = dir.filePath(QStringLiteral("other.ini"));
    store().setParamText(Param::LanguageFile, QStringLiteral("Rus"));
    store().setParamText(Param::Wlim, QStringLiteral("33"));
    form->resize(600, SettingsWindow::DefaultHeightPx);
    // Writes the file from the present grid and window: Russian, 33 and a width of 600. The reset
    // and resize that follow take those values away again, so a later 33 can only come from the
    // file.
    ASSERT_TRUE(core->SaveProfile(file));
    ASSERT_TRUE(core->ResetSettingsOnly().empty());
    form->resize(SettingsWindow::DefaultWidthPx, SettingsWindow::DefaultHeightPx);

    // A menu item that loads a profile, and whether it also applies what it has loaded.
    struct Case {
        const char* name;
        QAction* item;
        bool applied;
    };
    const Case cases[] = {
        {"settings only", form->miLoadSettingsOnly, false},
        {"profile", form->miLoadProfile, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset changes only the grid, so the apply is needed to bring the state and the
        // language back as well. The window width is put back separately.
        ASSERT_TRUE(core->ResetSettingsOnly().empty());
        ASSERT_TRUE(core->ApplyCurrentSettings().empty());
        form->resize(SettingsWindow::DefaultWidthPx, SettingsWindow::DefaultHeightPx);
        dialogs = FakeDialogs();

        // Cancelled: nothing changes.
        c.item->trigger();
        // No file was queued, so the file dialog was cancelled and the default of 20 is still in
        // the grid.
        EXPECT_EQ(store().paramText(Param::Wlim), QStringLiteral("20"));

        dialogs.files.push_back(file);
        c.item->trigger();
        EXPECT_EQ(store().paramText(Param::Wlim), QStringLiteral("33"));
        // The grid holds 33 in both cases. State, title and window width follow only for the item
        // that applies, and otherwise stay at 20, English and the default width.
        EXPECT_EQ(core->State().Wlim, c.applied ? 33 : 20);
        EXPECT_EQ(form->windowTitle(), c.applied ? QStringLiteral("Настройки") : QStringLiteral("Settings"));
        EXPECT_EQ(form->width(), c.applied ? 600 : SettingsWindow::DefaultWidthPx);
        EXPECT_TRUE(dialogs.errors.isEmpty());
    }
}

TEST_F(SettingsWindowTest, LoadProfileThatFailsToApplyNamesTheFile)
{
    const QString file = dir.filePath(QStringLiteral("bad.ini"));
    store().setParamText(Param::ChannelFormula, QStringLiteral("12x"));
    // Saving succeeds although the formula will be refused: the text is written as it stands and
    // checked only when it is applied.
    ASSERT_TRUE(core->SaveProfile(file));
    dialogs.files.push_back(file);
    form->miLoadProfile->trigger();
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(file));
    // The log line may have something in front of the message, so only its tail, as long as the
    // message, is compared.
    EXPECT_EQ(logLines().last().right(dialogs.errors[0].size()), dialogs.errors[0]);
}

TEST_F(SettingsWindowTest, SaveProfile)
{
    const QString file = dir.filePath(QStringLiteral("saved.ini"));
    store().setParamText(Param::Wlim, QStringLiteral("44"));
    // With no file queued the dialog is cancelled, and nothing may be written.
    form->miSaveProfile->trigger(); // cancelled
    EXPECT_FALSE(QFileInfo::exists(file));

    dialogs.files.push_back(file);
    form->miSaveProfile->trigger();
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The value is found by its key in the file's text, which ties the test to the profile format
    // and not only to a save and load that agree with each other.
    EXPECT_TRUE(saved.readAll().contains("ParameterItem4=44"));

    // A file that cannot be written: an error that names it, also in the log.
    const QString unwritable = dir.filePath(QStringLiteral("missing/folder/x.ini"));
    dialogs.files.push_back(unwritable);
    form->miSaveProfile->trigger();
    // One error in total, so the successful save before it raised none.
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(unwritable));
    EXPECT_TRUE(logLines().last().contains(unwritable));
}

TEST_F(SettingsWindowTest, ResetSettingsOnlyGivesTheDefaultsWithoutAFile)
{
    store().setParamText(Param::Wlim, QStringLiteral("77"));
    store().setParamText(Param::LanguageFile, QStringLiteral("Rus"));
    // Applied first, so that the core runs with 77 and Russian. Without this step the later check
    // could not tell a reset of the grid from a reset of the state.
    ASSERT_TRUE(core->ApplyCurrentSettings().empty());
    ASSERT_EQ(form->windowTitle(), QStringLiteral("Настройки"));

    form->miResetSettingsOnly->trigger();
    EXPECT_EQ(store().paramText(Param::Wlim), QStringLiteral("20"));
    EXPECT_EQ(store().rows(), 125);
    // The title returns to English at once, although the other settings are not applied: the
    // language follows the reset itself.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Settings"));
    EXPECT_EQ(core->State().Wlim, 77); // not applied
    // This is what sets it apart from resetting the profile, which does write the default file.
    EXPECT_FALSE(QFileInfo::exists(core->ProfileFiles().defaultProfileFile()));
}

TEST_F(SettingsWindowTest, ResetProfileWritesAndLoadsTheDefaultProfile)
{
    store().setParamText(Param::TargetLeft, QStringLiteral("5"));
    // Unlike the reset of the settings alone, this writes the default profile and loads it again,
    // so the values below have been through the file.
    form->miResetProfile->trigger();
    EXPECT_TRUE(QFileInfo::exists(core->ProfileFiles().defaultProfileFile()));
    EXPECT_EQ(store().paramText(Param::TargetLeft), QStringLiteral("150"));
    // The loaded profile sets the value column to 100, and the grid has to show the same width as
    // the store.
    EXPECT_EQ(store().valueColumnWidth(), 100);
    EXPECT_EQ(form->sg->columnWidth(Value), 100);
    EXPECT_EQ(form->geometry().size(), QSize(SettingsWindow::DefaultWidthPx, SettingsWindow::DefaultHeightPx));
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

} // namespace
