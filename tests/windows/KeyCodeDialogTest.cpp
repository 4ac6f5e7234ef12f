/*
 * Tests the key code chooser on three levels: the dialog shown without a modal loop, the modal
 * call ChooseKeyCode, and ChooseKeyCodeText, which replaces the code at the start of a text cell.
 * The dialog's four lists use the code as their index and move together, whether the code comes
 * from a list, from SelectCode or from a key released during a wait started by the button.
 * ChooseKeyCode returns only when the dialog has closed, so its tests schedule their actions
 * beforehand. The cell table puts a plain function in the dialog's place, and the last test joins
 * the cell function to the real dialog.
 */
#include "KeyCodeDialog.h"

#include "VirtualKeys.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace okulon::test {
namespace {

const QString ChooseCaption = QStringLiteral("Press to choose ASCII-code by pressing keyboard button");
// On the button only while a key is awaited. The return of ChooseCaption is one of the signs by
// which tests see that the wait has ended.
const QString WaitingCaption = QStringLiteral("Waiting for button to press...");

// The order is decimal, hexadecimal, character, virtual key. A failure message that says "list 2"
// therefore means the character list.
std::array<QComboBox*, 4> Lists(const KeyCodeDialog& dialog)
{
    return {dialog.cbDecCode, dialog.cbHexCode, dialog.cbCharCode, dialog.cbVirtualKeyCode};
}

// The dialog shown without a modal loop, so that a test drives it directly.
class KeyCodeDialogTest : public ::testing::Test {
protected:
    // Shown before each test body, so a later isVisible check tells whether a click or key closed
    // the dialog.
    KeyCodeDialogTest() { dialog.show(); }

    // Every list at index code; gtest failures name the list.
    void expectAllAt(int code) const
    {
        for (QComboBox* list : Lists(dialog))
            EXPECT_EQ(list->currentIndex(), code) << list->objectName().toStdString();
    }

    // The ASSERT leaves only this helper; a test that calls it runs on after a failure.
    void startWaiting()
    {
        dialog.bChooseKeyBoardButton->click();
        ASSERT_TRUE(dialog.WaitingForKey);
    }

    KeyCodeDialog dialog;
};

TEST_F(KeyCodeDialogTest, CaptionsAndTexts)
{
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Choose ASCII-code"));
    EXPECT_EQ(dialog.lDecCode->text(), QStringLiteral("DEC"));
    EXPECT_EQ(dialog.lHexCode->text(), QStringLiteral("HEX"));
    EXPECT_EQ(dialog.lCharCode->text(), QStringLiteral("CHAR"));
    EXPECT_EQ(dialog.lVirtualKeyCode->text(), QStringLiteral("VK"));
    EXPECT_EQ(dialog.bChooseKeyBoardButton->text(), ChooseCaption);
    EXPECT_EQ(dialog.bbOk->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog.bbCancel->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(dialog.WaitingForKey);
}

TEST_F(KeyCodeDialogTest, FourDropDownListsOf256StartAtZero)
{
    for (QComboBox* list : Lists(dialog)) {
        EXPECT_EQ(list->count(), 256) << list->objectName().toStdString();
        // Not editable, so the lists cannot hold typed text that has no index and therefore no
        // code.
        EXPECT_FALSE(list->isEditable()) << list->objectName().toStdString();
    }
    expectAllAt(0);
}

TEST_F(KeyCodeDialogTest, FixedSize)
{
    // With this constraint the layout sets both the minimum and the maximum size to its size hint,
    // which is why the two are equal below.
    EXPECT_EQ(dialog.layout()->sizeConstraint(), QLayout::SetFixedSize);
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(dialog.size(), dialog.minimumSize());
}

struct ItemCase {
    int code;
    const char* decimal;
    const char* hex;
    // UTF-16, because the codes from 128 up show characters outside ASCII.
    const char16_t* character;
    const char* virtualKey;
};

class KeyCodeDialogItems : public KeyCodeDialogTest, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(KeyCodeDialogItems, ItemTexts)
{
    const ItemCase& c = GetParam();
    EXPECT_EQ(dialog.cbDecCode->itemText(c.code).toStdString(), c.decimal);
    EXPECT_EQ(dialog.cbHexCode->itemText(c.code).toStdString(), c.hex);
    EXPECT_EQ(dialog.cbCharCode->itemText(c.code), QString::fromUtf16(c.character));
    EXPECT_EQ(dialog.cbVirtualKeyCode->itemText(c.code).toStdString(), c.virtualKey);
}

// Covers the borders between control names, plain ASCII and the upper half. From 128 on the
// characters follow Windows-1251: 128 is U+0402 and 255 is U+044F, while 152, which has no
// character there, shows U+0098.
INSTANTIATE_TEST_SUITE_P(Edges, KeyCodeDialogItems,
                         ::testing::Values(ItemCase{0, "000", "00", u"NUL", "n/a"},
                                           ItemCase{13, "013", "0D", u"CR", "VK_RETURN"},
                                           ItemCase{31, "031", "1F", u"US", "VK_MODECHANGE"},
                                           ItemCase{32, "032", "20", u"SP", "VK_SPACE"},
                                           ItemCase{65, "065", "41", u"A", "VK_A"},
                                           ItemCase{127, "127", "7F", u"DEL", "VK_F16"},
                                           ItemCase{128, "128", "80", u"\u0402", "VK_F17"},
                                           ItemCase{152, "152", "98", u"\u0098", "n/a"},
                                           ItemCase{171, "171", "AB", u"\u00AB", "VK_BROWSER_FAVORITES"},
                                           ItemCase{255, "255", "FF", u"\u044F", "n/a"}));

TEST_F(KeyCodeDialogTest, SixtyFourCodesWithoutVirtualKeyName)
{
    // Counts the placeholders, so 256 - 64 = 192 codes must have a name. A name added to or lost
    // from the list changes this sum.
    int count = 0;
    for (int i = 0; i < dialog.cbVirtualKeyCode->count(); ++i)
        count += dialog.cbVirtualKeyCode->itemText(i) == QLatin1String("n/a") ? 1 : 0;
    EXPECT_EQ(count, 64);
}

TEST_F(KeyCodeDialogTest, HexItemsAreUpperCase)
{
    for (int i = 0; i < dialog.cbHexCode->count(); ++i) {
        EXPECT_EQ(dialog.cbHexCode->itemText(i), dialog.cbHexCode->itemText(i).toUpper());
        EXPECT_EQ(dialog.cbHexCode->itemText(i).toInt(nullptr, 16), i);
        // toInt reads base 10 here, so the leading zeros do no harm: "065" is 65 and is not taken
        // as octal.
        EXPECT_EQ(dialog.cbDecCode->itemText(i).toInt(), i);
    }
}

// Changing any one list moves all four.
TEST_F(KeyCodeDialogTest, ChangingAnyListMovesAllFour)
{
    for (int which = 0; which < 4; ++which) {
        // Neighbouring codes differ, and 31 at the end differs from 65 at the start of the next
        // list's turn. Each call is therefore a real change; setting the current index again would
        // emit no signal and test nothing.
        for (int code : {65, 0, 255, 152, 32, 127, 128, 31}) {
            Lists(dialog)[which]->setCurrentIndex(code);
            SCOPED_TRACE(::testing::Message() << "list " << which << " code " << code);
            expectAllAt(code);
        }
    }
}

TEST_F(KeyCodeDialogTest, SelectCodeMovesAllFourAndIgnoresCodesOutside)
{
    dialog.SelectCode(200);
    expectAllAt(200);
    // 256 is the first index past the end, and -1 would clear the selection of a combo box. Both
    // must leave the lists at 200.
    for (int code : {256, -1, 1000}) {
        dialog.SelectCode(code);
        expectAllAt(200);
    }
}

TEST_F(KeyCodeDialogTest, ButtonStartsWaitingOnce)
{
    startWaiting();
    EXPECT_EQ(dialog.bChooseKeyBoardButton->text(), WaitingCaption);
    EXPECT_EQ(dialog.SavedButtonCaption, ChooseCaption);
    dialog.bChooseKeyBoardButton->click(); // a second click while waiting changes nothing
    EXPECT_TRUE(dialog.WaitingForKey);
    // If the second click saved the caption again, it would store the waiting text, and the
    // original could not be put back when the wait ends.
    EXPECT_EQ(dialog.SavedButtonCaption, ChooseCaption);
}

TEST_F(KeyCodeDialogTest, KeyUpOfAChoosesSixtyFive)
{
    startWaiting();
    QTest::keyPress(&dialog, Qt::Key_A);
    // The key-down alone does nothing.
    expectAllAt(0);
    EXPECT_TRUE(dialog.WaitingForKey);
    EXPECT_EQ(dialog.bChooseKeyBoardButton->text(), WaitingCaption);

    // The release makes the choice: it moves the lists, ends the wait and puts the button's
    // caption back.
    QTest::keyRelease(&dialog, Qt::Key_A);
    expectAllAt(65);
    EXPECT_EQ(dialog.cbDecCode->currentText(), QStringLiteral("065"));
    EXPECT_EQ(dialog.cbHexCode->currentText(), QStringLiteral("41"));
    EXPECT_EQ(dialog.cbCharCode->currentText(), QStringLiteral("A"));
    EXPECT_EQ(dialog.cbVirtualKeyCode->currentText(), QStringLiteral("VK_A"));
    EXPECT_FALSE(dialog.WaitingForKey);
    EXPECT_EQ(dialog.bChooseKeyBoardButton->text(), ChooseCaption);
}

TEST_F(KeyCodeDialogTest, KeysDoNothingWhenNotWaiting)
{
    // Neither 0 nor the code of A or B, so a reset would be noticed as well as a wrongly taken
    // key.
    dialog.SelectCode(7);
    QTest::keyClick(&dialog, Qt::Key_A);
    QTest::keyClick(dialog.bbCancel, Qt::Key_B);
    expectAllAt(7);
    EXPECT_FALSE(dialog.WaitingForKey);
}

TEST_F(KeyCodeDialogTest, ReleaseWithoutPressSinceTheWaitIsIgnored)
{
    startWaiting();
    // Stands for a key that was already down when the wait began. Only a key whose press was seen
    // during the wait may be chosen by its release.
    QTest::keyRelease(&dialog, Qt::Key_A);
    expectAllAt(0);
    EXPECT_TRUE(dialog.WaitingForKey);
}

TEST_F(KeyCodeDialogTest, EnterThatPressedTheButtonIsNotTheChosenKey)
{
    // Differs from 13, 66 and the initial 0, so each wrong outcome would show in the lists.
    dialog.SelectCode(50);
    // The button clicks on the press of Enter; its release must not choose 13.
    QTest::keyPress(dialog.bChooseKeyBoardButton, Qt::Key_Return);
    ASSERT_TRUE(dialog.WaitingForKey);
    QTest::keyRelease(dialog.bChooseKeyBoardButton, Qt::Key_Return);
    EXPECT_TRUE(dialog.WaitingForKey);
    EXPECT_EQ(dialog.bChooseKeyBoardButton->text(), WaitingCaption);
    expectAllAt(50);

    // The next key is taken.
    QTest::keyClick(dialog.bChooseKeyBoardButton, Qt::Key_B);
    expectAllAt(66);
    EXPECT_FALSE(dialog.WaitingForKey);
}

TEST_F(KeyCodeDialogTest, SpaceThatPressedTheButtonIsNotTheChosenKey)
{
    dialog.SelectCode(50);
    // The button clicks on the release of Space.
    QTest::keyClick(dialog.bChooseKeyBoardButton, Qt::Key_Space);
    // The wait begins while the release of Space is being handled, so that same release must not
    // be taken as the key; the lists would then show 32 instead of 50.
    ASSERT_TRUE(dialog.WaitingForKey);
    expectAllAt(50);
}

TEST_F(KeyCodeDialogTest, EnterPressedWhileWaitingIsChosen)
{
    startWaiting();
    QTest::keyClick(dialog.bChooseKeyBoardButton, Qt::Key_Return);
    expectAllAt(13);
    EXPECT_FALSE(dialog.WaitingForKey);
    EXPECT_TRUE(dialog.isVisible()); // the press did not reach OK
}

TEST_F(KeyCodeDialogTest, SpacePressedWhileWaitingIsChosenAndDoesNotRestartTheWait)
{
    startWaiting();
    QTest::keyClick(dialog.bChooseKeyBoardButton, Qt::Key_Space);
    expectAllAt(32);
    EXPECT_FALSE(dialog.WaitingForKey);
    EXPECT_EQ(dialog.bChooseKeyBoardButton->text(), ChooseCaption);
    // Had the button received the press of Space, it would be down now, and the release would
    // click it and start a new wait.
    EXPECT_FALSE(dialog.bChooseKeyBoardButton->isDown());
}

TEST_F(KeyCodeDialogTest, KeyWithoutVirtualKeyCodeKeepsWaiting)
{
    startWaiting();
    // This key has no virtual key code to choose, so its release must neither move the lists nor
    // end the wait. Z then shows that the wait still works.
    QTest::keyClick(&dialog, Qt::Key_Adiaeresis);
    EXPECT_TRUE(dialog.WaitingForKey);
    expectAllAt(0);
    QTest::keyClick(&dialog, Qt::Key_Z);
    expectAllAt(90);
}

TEST_F(KeyCodeDialogTest, ShiftThenLetterChoosesTheLetter)
{
    startWaiting();
    // Shift goes down first but is released last. Since releases decide, A is chosen with 65, and
    // the later release of Shift finds no wait and cannot change it to 16.
    QTest::keyPress(&dialog, Qt::Key_Shift);
    QTest::keyPress(&dialog, Qt::Key_A, Qt::ShiftModifier);
    QTest::keyRelease(&dialog, Qt::Key_A, Qt::ShiftModifier);
    expectAllAt(65);
    QTest::keyRelease(&dialog, Qt::Key_Shift); // after the choice: ignored
    expectAllAt(65);
}

struct KeyUpCase {
    const char* what;
    Qt::Key key;
    // The keypad modifier separates the 5 of the number pad, code 101, from the 5 of the main row.
    Qt::KeyboardModifiers modifiers;
    int code;
};

class KeyCodeDialogKeyUp : public KeyCodeDialogTest, public ::testing::WithParamInterface<KeyUpCase> {};

// The same key through the dialog and through each control that may have the
// focus: the dialog previews keys for all of them.
TEST_P(KeyCodeDialogKeyUp, ChoosesTheVirtualKeyCode)
{
    const KeyUpCase& c = GetParam();
    // These widgets would use some of the keys themselves: a list moves on Down, Tab changes the
    // focus, and Return can press a button. The wait must take the key before they do.
    QWidget* receivers[] = {&dialog, dialog.cbDecCode, dialog.cbVirtualKeyCode, dialog.bChooseKeyBoardButton,
                            dialog.bbOk, dialog.bbCancel};
    for (QWidget* receiver : receivers) {
        SCOPED_TRACE(::testing::Message() << c.what << " to " << receiver->objectName().toStdString());
        // No case expects code 1, so the code left by the previous receiver cannot satisfy the
        // check for this one.
        dialog.SelectCode(1);
        startWaiting();
        QTest::keyClick(receiver, c.key, c.modifiers);
        expectAllAt(c.code);
        EXPECT_FALSE(dialog.WaitingForKey);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.bChooseKeyBoardButton->text(), ChooseCaption);
    }
}

// For letters and digits the virtual key code equals the ASCII code, but not for punctuation: the
// semicolon is 186 here, not 59.
INSTANTIATE_TEST_SUITE_P(Table, KeyCodeDialogKeyUp,
                         ::testing::Values(KeyUpCase{"A", Qt::Key_A, Qt::NoModifier, 65},
                                           KeyUpCase{"0", Qt::Key_0, Qt::NoModifier, 48},
                                           KeyUpCase{"pad 5", Qt::Key_5, Qt::KeypadModifier, 101},
                                           KeyUpCase{"space", Qt::Key_Space, Qt::NoModifier, 32},
                                           KeyUpCase{"return", Qt::Key_Return, Qt::NoModifier, 13},
                                           KeyUpCase{"tab", Qt::Key_Tab, Qt::NoModifier, 9},
                                           KeyUpCase{"down", Qt::Key_Down, Qt::NoModifier, 40},
                                           KeyUpCase{"F11", Qt::Key_F11, Qt::NoModifier, 122},
                                           KeyUpCase{"shift", Qt::Key_Shift, Qt::ShiftModifier, 16},
                                           KeyUpCase{";", Qt::Key_Semicolon, Qt::NoModifier, 186}));

TEST_F(KeyCodeDialogTest, OkAndCancelGiveTheirModalResults)
{
    dialog.bbOk->click();
    EXPECT_EQ(dialog.result(), KeyCodeDialog::ModalResultOk);
    // Pins the number as well as the constant, since callers may compare either. Cancel gives 2,
    // which is not QDialog::Rejected, whose value is 0.
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_FALSE(dialog.isVisible());

    dialog.show();
    dialog.bbCancel->click();
    EXPECT_EQ(dialog.result(), KeyCodeDialog::ModalResultCancel);
    EXPECT_EQ(dialog.result(), 2);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(KeyCodeDialogTest, EscapeCancels)
{
    for (QWidget* receiver : std::initializer_list<QWidget*>{&dialog, dialog.cbHexCode, dialog.bChooseKeyBoardButton}) {
        dialog.show();
        // Clears the Cancel result of the previous pass, so that each receiver has to produce it
        // again.
        dialog.setResult(0);
        QTest::keyClick(receiver, Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), KeyCodeDialog::ModalResultCancel) << receiver->objectName().toStdString();
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST_F(KeyCodeDialogTest, EscapeCancelsWhileWaiting)
{
    startWaiting();
    // Escape keeps its meaning during a wait: it closes the dialog and is not chosen as a key.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), KeyCodeDialog::ModalResultCancel);
    EXPECT_FALSE(dialog.isVisible());
}

// ChooseKeyCode runs the dialog modally; the test acts on it from the event
// loop once it is open, and a watchdog closes any dialog left open.
class ChooseKeyCodeTest : public ::testing::Test {
protected:
    // Runs one modal call and returns its result. whileOpen must close the dialog, or the call
    // blocks until the watchdog does so and records a failure. It may be called more than once in
    // a test, as the first lines reset what the previous call left.
    int choose(int code, const std::function<void(KeyCodeDialog&)>& whileOpen)
    {
        opened = nullptr;
        sawDialog = false;
        // Queued before the modal call and run by that call's own event loop. Capturing by
        // reference works because this function does not return until the loop has ended.
        QTimer::singleShot(0, [&] {
            // Null when no modal widget is active or when it is of another type, so whileOpen is
            // never handed a wrong dialog.
            auto* dialog = qobject_cast<KeyCodeDialog*>(QApplication::activeModalWidget());
            opened = dialog;
            sawDialog = dialog != nullptr;
            if (!dialog)
                return; // the watchdog ends it
            initialIndex = dialog->cbDecCode->currentIndex();
            whileOpen(*dialog);
        });
        // A local timer: it is destroyed on return and cannot close the dialog of a later call.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "the dialog was left open";
                modal->close();
            }
        });
        watchdog.start(5000);
        const int result = KeyCodeDialog::ChooseKeyCode(nullptr, code);
        EXPECT_TRUE(sawDialog) << "no modal chooser was shown";
        EXPECT_TRUE(opened.isNull()) << "the chooser outlived the call"; // QPointer: cleared when destroyed
        return result;
    }

    QPointer<KeyCodeDialog> opened;
    bool sawDialog = false;
    // The decimal list's index before whileOpen moves anything. The next call overwrites it, so
    // check it before calling choose again.
    std::optional<int> initialIndex;
};

void PressOk(KeyCodeDialog& dialog)
{
    dialog.bbOk->click();
}

void PressCancel(KeyCodeDialog& dialog)
{
    dialog.bbCancel->click();
}

TEST_F(ChooseKeyCodeTest, OkReturnsTheShownCode)
{
    EXPECT_EQ(choose(65, PressOk), 65);
    EXPECT_EQ(initialIndex, 65);
}

TEST_F(ChooseKeyCodeTest, OkAfterMovingAList)
{
    EXPECT_EQ(choose(65, [](KeyCodeDialog& d) {
                  // 0x20 is 32, the code OK must return: the result comes from the lists, not from
                  // the 65 passed in.
                  d.cbHexCode->setCurrentIndex(0x20);
                  PressOk(d);
              }),
              32);
}

TEST_F(ChooseKeyCodeTest, CancelReturnsTheCodePassedInAfterTheListsMoved)
{
    EXPECT_EQ(choose(65, [](KeyCodeDialog& d) {
                  // Moves the lists to 200, so a result of 65 shows that Cancel returns the
                  // argument and ignores the lists.
                  d.cbVirtualKeyCode->setCurrentIndex(200);
                  PressCancel(d);
              }),
              65);
}

TEST_F(ChooseKeyCodeTest, EscapeReturnsTheCodePassedIn)
{
    EXPECT_EQ(choose(65, [](KeyCodeDialog& d) {
                  d.cbDecCode->setCurrentIndex(3);
                  QTest::keyClick(&d, Qt::Key_Escape);
              }),
              65);
}

TEST_F(ChooseKeyCodeTest, TitleBarCloseReturnsTheCodePassedIn)
{
    EXPECT_EQ(choose(12, [](KeyCodeDialog& d) {
                  d.cbDecCode->setCurrentIndex(3);
                  d.close();
              }),
              12);
}

TEST_F(ChooseKeyCodeTest, KeyChosenThenOk)
{
    EXPECT_EQ(choose(32, [](KeyCodeDialog& d) {
                  d.bChooseKeyBoardButton->click();
                  QTest::keyClick(&d, Qt::Key_A);
                  PressOk(d);
              }),
              65);
}

TEST_F(ChooseKeyCodeTest, OkWhileStillWaiting)
{
    // OK is still a button during the wait. No key has moved the lists, so the code they opened
    // with is returned.
    EXPECT_EQ(choose(32, [](KeyCodeDialog& d) {
                  d.bChooseKeyBoardButton->click();
                  PressOk(d);
              }),
              32);
}

// For a code outside the lists the two results differ: with 256 the dialog opens at 0, so OK
// returns 0 while Cancel returns 256.
struct OutsideCase {
    int code;
    int onOk;
    int onCancel;
};

class ChooseKeyCodeOutside : public ChooseKeyCodeTest, public ::testing::WithParamInterface<OutsideCase> {};

// Codes the lists do not hold open the dialog at 0; Cancel gives them back.
// 256 passes the range test of ChooseKeyCode but is no index of the lists either.
TEST_P(ChooseKeyCodeOutside, OpensAtZero)
{
    const OutsideCase& c = GetParam();
    EXPECT_EQ(choose(c.code, PressOk), c.onOk);
    // Checked between the two calls, because the second one overwrites the index.
    EXPECT_EQ(initialIndex, c.code >= 0 && c.code <= 255 ? c.code : 0);
    EXPECT_EQ(choose(c.code, PressCancel), c.onCancel);
}

// The smallest int is written as a subtraction because 2147483648 on its own does not fit an int.
INSTANTIATE_TEST_SUITE_P(Table, ChooseKeyCodeOutside,
                         ::testing::Values(OutsideCase{0, 0, 0}, OutsideCase{255, 255, 255}, OutsideCase{256, 0, 256},
                                           OutsideCase{257, 0, 257}, OutsideCase{-1, 0, -1},
                                           OutsideCase{-2147483647 - 1, 0, -2147483647 - 1},
                                           OutsideCase{2147483647, 0, 2147483647}));

struct TextCase {
    const char* what;
    const char* cell;
    // The code the cell function must pass to the dialog. When it is nullopt, dialogReturns is not
    // used.
    std::optional<int> dialogGets; // nullopt: no dialog may run
    int dialogReturns;
    const char* text;
    const char* error;
};

class ChooseKeyCodeTextCases : public ::testing::TestWithParam<TextCase> {};

TEST_P(ChooseKeyCodeTextCases, Cell)
{
    const TextCase& c = GetParam();
    std::optional<int> got;
    // Takes the dialog's place: it records the code it was given and returns the answer from the
    // table, so no window is opened.
    const KeyCodeChoice choice = ChooseKeyCodeText(QString::fromUtf8(c.cell), [&](int code) {
        // Tests whether a code is present, not its value, so a first call with code 0 would count
        // too.
        EXPECT_FALSE(got) << "the dialog ran twice";
        got = code;
        return c.dialogReturns;
    });
    EXPECT_EQ(got, c.dialogGets) << c.what;
    EXPECT_EQ(choice.text.toStdString(), c.text) << c.what;
    EXPECT_EQ(choice.error.toStdString(), c.error) << c.what;
}

constexpr std::optional<int> NoDialog;

// The code ends at the first blank after it, and the rest, blank included, is kept: "32 1 2" with
// answer 9 becomes "9 1 2". An answer equal to the old code leaves the text alone, so "065 3"
// keeps its zero, while 66 gives "66 3". Errors quote the code part without the action, as 'abc'
// for "abc 2", and the dialog does not run. The limits are those of a 32-bit integer: 2147483647
// is accepted and 2147483648 is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, ChooseKeyCodeTextCases,
    ::testing::Values(
        TextCase{"code alone, OK on another", "65", 65, 66, "66", ""},
        TextCase{"code alone, cancel", "65", 65, 65, "65", ""},
        TextCase{"the action is kept", "32 2", 32, 65, "65 2", ""},
        TextCase{"cancel keeps the cell", "32 2", 32, 32, "32 2", ""},
        TextCase{"several blanks: all after the code kept", "32 1 2", 32, 9, "9 1 2", ""},
        TextCase{"a trailing blank is kept", "32 ", 32, 13, "13 ", ""},
        TextCase{"leading blanks belong to the code", " 32 2", 32, 65, "65 2", ""},
        TextCase{"leading zeros", "065 3", 65, 66, "66 3", ""},
        TextCase{"OK on the same code keeps the text", "065 3", 65, 65, "065 3", ""},
        TextCase{"letters", "abc", NoDialog, 0, "abc", "'abc' is not a valid integer value"},
        TextCase{"letters before the action", "abc 2", NoDialog, 0, "abc 2", "'abc' is not a valid integer value"},
        TextCase{"digits and letters", "32x 2", NoDialog, 0, "32x 2", "'32x' is not a valid integer value"},
        TextCase{"empty cell", "", NoDialog, 0, "", "'' is not a valid integer value"},
        TextCase{"blanks only", "  ", NoDialog, 0, "  ", "'  ' is not a valid integer value"},
        TextCase{"the open case 256, cancel", "256", 256, 256, "256", ""},
        TextCase{"the open case 256, OK at 0", "256 1", 256, 0, "0 1", ""},
        TextCase{"negative, cancel", "-1 3", -1, -1, "-1 3", ""},
        TextCase{"negative, OK", "-1 3", -1, 65, "65 3", ""},
        TextCase{"largest integer", "2147483647", 2147483647, 0, "0", ""},
        TextCase{"smallest integer", "-2147483648 1", -2147483647 - 1, 5, "5 1", ""},
        TextCase{"too large", "2147483648", NoDialog, 0, "2147483648",
                 "'2147483648' is not a valid integer value"},
        TextCase{"far too large", "99999999999 2", NoDialog, 0, "99999999999 2",
                 "'99999999999' is not a valid integer value"},
        TextCase{"decimal point", "3.5", NoDialog, 0, "3.5", "'3.5' is not a valid integer value"}));

// The cell function with the real dialog: "32 2", the key A, OK.
TEST_F(ChooseKeyCodeTest, CellThroughTheDialog)
{
    // The cell function passes 32 to the lambda, choose opens the real dialog with it, the key A
    // moves the lists to 65, and OK returns that. The cell function then puts 65 in front of the
    // kept " 2".
    const KeyCodeChoice choice = ChooseKeyCodeText(QStringLiteral("32 2"), [this](int code) {
        return choose(code, [](KeyCodeDialog& d) {
            EXPECT_EQ(d.cbDecCode->currentIndex(), 32);
            d.bChooseKeyBoardButton->click();
            QTest::keyClick(&d, Qt::Key_A);
            PressOk(d);
        });
    });
    EXPECT_EQ(choice.text, QStringLiteral("65 2"));
    EXPECT_TRUE(choice.error.isEmpty());
}

} // namespace
} // namespace okulon::test
