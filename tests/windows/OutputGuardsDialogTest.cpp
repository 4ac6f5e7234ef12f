// The output guards' page of the settings window and the main window's pause
// item, over the whole program with the dialogs answered by the test.
#include "ProgramFixture.h"

#include "OutputGuardSettings.h"
#include "OutputGuardsDialog.h"
#include "SettingsWindow.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include <memory>

namespace okulon {
namespace {

// Reads one guard out of the settings it is given, so it serves the core's current values as well
// as a copy. Keys are Latin-1 literals and are converted here.
QString Text(const OutputGuardSettings& s, const char* key)
{
    return OutputGuardText(s, QString::fromLatin1(key));
}

// Keeps one dialog at a time over the program that ProgramFixture sets up. The helpers look at two
// sides: edit() and type() work on the dialog's editors, while inForce() asks the core. A test can
// therefore tell a value merely typed from one applied.
class OutputGuardsDialogTest : public test::ProgramFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the loop below already uses the core.
        ProgramFixture::SetUp();
        // Values in force other than the defaults, so that a value kept is
        // told from one reset.
        for (const auto& [key, value] : {std::pair{"HoldMs", "400"}, {"CooldownMs", "250"}, {"PauseKey", "VK_F12"}})
            ASSERT_TRUE(core->SetOutputGuard(QString::fromLatin1(key), QString::fromLatin1(value)).empty());
    }

    void TearDown() override
    {
        // The dialog has two owners, this pointer and its Qt parent. If the settings window went
        // first, it would delete its child and the pointer would then delete it a second time.
        dialog.reset(); // before the settings window, its parent
        ProgramFixture::TearDown();
    }

    // Each call builds a fresh dialog, which reads the values in force at that moment. The former
    // dialog is destroyed by the assignment, so references and editor pointers taken from it must
    // not be used after another open().
    OutputGuardsDialog& open()
    {
        dialog = std::make_unique<OutputGuardsDialog>(*core, dialogs, &windows->Settings());
        activate(*dialog);
        return *dialog;
    }

    QLineEdit* edit(const char* key) { return dialog->editor(QString::fromLatin1(key)); }
    void type(const char* key, const QString& text) { edit(key)->setText(text); }
    QString inForce(const char* key) const { return Text(core->OutputGuards(), key); }
    // False for a dialog that was cancelled and also for one still open after a refusal. Tests
    // that need to tell these apart check isVisible() too.
    bool accepted() const { return dialog->result() == QDialog::Accepted; }

    std::unique_ptr<OutputGuardsDialog> dialog;
};

TEST_F(OutputGuardsDialogTest, ShowsEveryKeyByNameWithTheValueInForceItsUnitAndMeaning)
{
    open();
    // Driven by the key table, so a key added there is checked here without a change. The labels
    // are found by object name: the key with "l" before it for the caption, "m" for the meaning
    // and "u" for the unit.
    for (const OutputGuardKey& k : OutputGuardKeys()) {
        SCOPED_TRACE(k.name);
        const QString name = QString::fromLatin1(k.name);
        QLineEdit* e = edit(k.name);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->text(), inForce(k.name));
        EXPECT_EQ(e->toolTip(), QString::fromUtf8(k.meaning));
        auto* label = dialog->findChild<QLabel*>(QStringLiteral("l") + name);
        ASSERT_NE(label, nullptr);
        // The ampersand of the mnemonic may stand anywhere in the caption, so it is taken out
        // before the comparison. text() returns a copy, and the label itself keeps its mnemonic.
        EXPECT_EQ(label->text().remove(QLatin1Char('&')), name);
        // The delivery's list stands for its editor.
        EXPECT_EQ(label->buddy(), name == QLatin1String("Delivery") ? static_cast<QWidget*>(dialog->deliveryChoice) : e);
        auto* meaning = dialog->findChild<QLabel*>(QStringLiteral("m") + name);
        ASSERT_NE(meaning, nullptr);
        EXPECT_EQ(meaning->text(), QString::fromUtf8(k.meaning));
        // An empty unit string marks a key without a unit, for which no unit label is required.
        if (*k.unit) {
            auto* unit = dialog->findChild<QLabel*>(QStringLiteral("u") + name);
            ASSERT_NE(unit, nullptr);
            EXPECT_EQ(unit->text(), QString::fromUtf8(k.unit));
        }
    }
    // The first two values come from SetUp and the third is an untouched default. These literals
    // would catch an editor and a core that agree on a wrong value.
    EXPECT_EQ(edit("HoldMs")->text(), QStringLiteral("400"));
    EXPECT_EQ(edit("PauseKey")->text(), QStringLiteral("VK_F12"));
    EXPECT_EQ(edit("MaxHoldS")->text(), QStringLiteral("0"));
}

TEST_F(OutputGuardsDialogTest, EveryControlHasItsOwnMnemonicAndTheEditorsComeInRowOrder)
{
    open();
    QStringList captions;
    for (QLabel* l : dialog->findChildren<QLabel*>())
        captions << l->text();
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        captions << b->text();
    // A set, so a mnemonic used twice leaves the final count short, just as a missing one does.
    // Letters are lowered first because Alt makes no difference between cases.
    QSet<QChar> letters;
    const QRegularExpression mnemonic(QStringLiteral("&([^&])"));
    for (const QString& caption : captions) {
        const auto m = mnemonic.match(caption);
        if (!m.hasMatch())
            continue;
        const QChar letter = m.captured(1).at(0).toLower();
        EXPECT_FALSE(letters.contains(letter)) << caption.toStdString();
        letters.insert(letter);
    }
    // One per key, the pause key's two buttons.
    EXPECT_EQ(letters.size(), static_cast<qsizetype>(OutputGuardKeys().size()) + 2);

    // Tab walks the rows from the top, the pause key's buttons after its editor.
    QStringList order;
    QWidget* w = edit(OutputGuardKeys().front().name);
    // The focus chain is a ring that also holds labels and other widgets that take no focus, so
    // those are skipped before each name is recorded. Ten stops are gathered, but the comparison
    // covers the first eight.
    for (int i = 0; i < 10; ++i, w = w->nextInFocusChain()) {
        while (w->focusPolicy() == Qt::NoFocus)
            w = w->nextInFocusChain();
        order << w->objectName();
    }
    EXPECT_EQ(order.mid(0, 8), (QStringList{"HoldMs", "CooldownMs", "MaxHoldS", "FrozenFrames", "PauseKey",
                                            "bChoosePauseKey", "bClearPauseKey", "PauseCloseS"}));
}

TEST_F(OutputGuardsDialogTest, GoodValuesAreAppliedAsTheProfileWritesThem)
{
    struct Case {
        const char* key;
        const char* typed;
        const char* applied;
    };
    // Typed and applied differ where the value is normalised: " 60000 " loses its blanks and
    // "vk_pause" becomes "VK_PAUSE". The order matters for the empty pause key: it follows
    // VK_PAUSE, so there is a key in force to remove.
    const Case cases[] = {
        {"HoldMs", "1000", "1000"},        {"CooldownMs", " 60000 ", "60000"}, {"MaxHoldS", "86400", "86400"},
        {"FrozenFrames", "2", "2"},        {"PauseKey", "vk_pause", "VK_PAUSE"}, {"PauseKey", "", ""},
        {"PauseCloseS", "3", "3"},         {"HoldMs", "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = '" + c.typed + "'");
        open();
        type(c.key, QString::fromLatin1(c.typed));
        dialog->accept();
        EXPECT_TRUE(accepted());
        EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(inForce(c.key), QString::fromLatin1(c.applied));
        // Errors gather across dialogs, so they are emptied here to keep one failing case from
        // failing those after it.
        dialogs.errors.clear();
    }
}

// The delivery is chosen from its two words, and Alt+D reaches the list.
TEST_F(OutputGuardsDialogTest, TheDeliveryIsChosenFromAList)
{
    for (const char* way : {"global", "window"}) {
        SCOPED_TRACE(way);
        open();
        QTest::keyClick(dialog.get(), Qt::Key_D, Qt::AltModifier);
        EXPECT_EQ(dialog->focusWidget(), dialog->deliveryChoice);
        dialog->deliveryChoice->setCurrentText(QString::fromLatin1(way));
        dialog->accept();
        EXPECT_TRUE(accepted());
        EXPECT_EQ(inForce("Delivery"), QString::fromLatin1(way));
    }
    // A new dialog must start on the word applied last, which is "window" after the loop, and
    // offer the two words and nothing more.
    open();
    EXPECT_EQ(dialog->deliveryChoice->currentText(), QStringLiteral("window"));
    EXPECT_EQ(dialog->deliveryChoice->count(), 2);
}

TEST_F(OutputGuardsDialogTest, ARefusedValueIsSaidAndLeftForCorrectionWhileTheCoreKeepsTheOldOne)
{
    // One refusal for each key: text that is no number, a negative number, one too large for 32
    // bits, a 1 where 2 is accepted, an unknown key name and a number out of range.
    const std::pair<const char*, const char*> cases[] = {
        {"HoldMs", "abc"},         {"CooldownMs", "-5"},  {"MaxHoldS", "99999999999"},
        {"FrozenFrames", "1"},     {"PauseKey", "VK_NOPE"}, {"PauseCloseS", "601"},
    };
    for (const auto& [key, bad] : cases) {
        SCOPED_TRACE(std::string(key) + " = '" + bad + "'");
        const OutputGuardSettings before = core->OutputGuards();
        // The message the core gives for the value, as the profile's reader would.
        OutputGuardSettings copy = before;
        // The setter runs on a scratch copy, so the expected message is obtained without touching
        // the core. A returned value means refusal, and the text in it is the message.
        const auto expected = SetOutputGuard(copy, QString::fromLatin1(key), QString::fromLatin1(bad));
        ASSERT_TRUE(expected.has_value());

        open();
        type(key, QString::fromLatin1(bad));
        dialog->accept();
        EXPECT_FALSE(accepted());
        EXPECT_TRUE(dialog->isVisible());
        // Exactly one error, word for word the setter's own: the dialog adds nothing to it and
        // does not report it twice.
        EXPECT_EQ(dialogs.errors, QStringList{*expected});
        EXPECT_EQ(core->OutputGuards(), before);
        EXPECT_EQ(edit(key)->text(), QString::fromLatin1(bad));
        EXPECT_EQ(dialog->focusWidget(), edit(key));
        dialogs.errors.clear();
        // A refused dialog is still open, so it is closed before the next case builds its own.
        dialog->reject();
    }
}

TEST_F(OutputGuardsDialogTest, AcceptedValuesStayWhenAnotherIsRefusedAndTheCorrectionCloses)
{
    open();
    // The bad value sits between two good ones in row order. PauseCloseS arriving in the core
    // shows that accept() goes on past a refusal instead of stopping at it.
    type("HoldMs", QStringLiteral("700"));
    type("FrozenFrames", QStringLiteral("lots"));
    type("PauseCloseS", QStringLiteral("5"));
    dialog->accept();
    EXPECT_FALSE(accepted());
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors.front().contains(QStringLiteral("FrozenFrames")));
    EXPECT_EQ(inForce("HoldMs"), QStringLiteral("700"));
    EXPECT_EQ(inForce("PauseCloseS"), QStringLiteral("5"));
    EXPECT_EQ(inForce("FrozenFrames"), QStringLiteral("0"));

    // The values accepted are not sent again: a pause gesture changed in
    // the meantime stays as it is.
    ASSERT_TRUE(core->SetOutputGuard(QStringLiteral("PauseCloseS"), QStringLiteral("9")).empty());
    // The PauseCloseS editor still reads 5 while the core now has 9. Sending every editor again
    // would put the 5 back, so the 9 found below proves that only the corrected key was sent.
    type("FrozenFrames", QStringLiteral("25"));
    dialog->accept();
    EXPECT_TRUE(accepted());
    // The one error is still that of the first attempt; the second adds none.
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_EQ(inForce("FrozenFrames"), QStringLiteral("25"));
    EXPECT_EQ(inForce("PauseCloseS"), QStringLiteral("9"));
}

TEST_F(OutputGuardsDialogTest, CancelChangesNothing)
{
    const OutputGuardSettings before = core->OutputGuards();
    open();
    // Every editor is given a new text, so a cancel that let even one key through would show in
    // the comparison of the whole settings.
    for (const OutputGuardKey& k : OutputGuardKeys())
        type(k.name, QStringLiteral("5"));
    type("PauseKey", QStringLiteral("VK_F11"));
    dialog->clearPauseKey();
    // The key goes to an editor, not to the dialog: a line edit leaves Escape to its parent, and
    // the dialog then rejects.
    QTest::keyClick(edit("HoldMs"), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(accepted());
    EXPECT_EQ(core->OutputGuards(), before);
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(OutputGuardsDialogTest, TheChooserFillsThePauseKeyAndClearEmptiesIt)
{
    struct Case {
        const char* name;
        const char* shown;        // the editor's text before
        std::optional<int> chosen; // nothing: the chooser is cancelled
        int asked;                // the code the chooser opens on
        const char* after;
        bool error;
    };
    // The codes are Windows virtual keys: 123 is VK_F12, 122 VK_F11, 65 VK_A and 19 VK_PAUSE. The
    // chooser opens on the code of the text shown, or on 0 for an empty one. Code 7 has no name
    // here, so the editor keeps VK_F12 and one error is reported.
    const Case cases[] = {
        {"a key for the one in force", "VK_F12", 19, 123, "VK_PAUSE", false},
        {"a key for none", "", 65, 0, "VK_A", false},
        {"a key for a name typed in any case", "vk_f11", 122, 122, "VK_F11", false},
        {"cancelled", "VK_F12", std::nullopt, 123, "VK_F12", false},
        {"a code without a name", "VK_F12", 7, 123, "VK_F12", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        type("PauseKey", QString::fromLatin1(c.shown));
        dialogs.keyCodeRequests.clear();
        dialogs.errors.clear();
        // For a cancelled chooser nothing is queued, and the test's dialogs then answer without a
        // key.
        if (c.chosen)
            dialogs.keyCodes.push_back(*c.chosen);
        dialog->choosePauseKeyButton->click();
        // The braces make a list of one element, so this checks both the code and that the chooser
        // was asked only once.
        EXPECT_EQ(dialogs.keyCodeRequests, std::vector<int>{c.asked});
        EXPECT_EQ(edit("PauseKey")->text(), QString::fromLatin1(c.after));
        EXPECT_EQ(dialogs.errors.size(), c.error ? 1 : 0);
        dialog->reject();
    }

    // Choosing and clearing only change the editor's text; the core follows on accept(), which
    // these last two rounds check.
    open();
    dialogs.keyCodes.push_back(19);
    dialog->choosePauseKeyButton->click();
    dialog->accept();
    EXPECT_EQ(inForce("PauseKey"), QStringLiteral("VK_PAUSE"));

    open();
    dialog->clearPauseKeyButton->click();
    EXPECT_TRUE(edit("PauseKey")->text().isEmpty());
    EXPECT_EQ(dialog->focusWidget(), edit("PauseKey"));
    dialog->accept();
    EXPECT_TRUE(accepted());
    EXPECT_TRUE(inForce("PauseKey").isEmpty());
}

TEST_F(OutputGuardsDialogTest, TheSettingsMenuOpensTheDialogModallyOnTheValuesInForce)
{
    SettingsWindow& settings = windows->Settings();
    ASSERT_NE(settings.miSafeOutput, nullptr);
    EXPECT_EQ(settings.miSafeOutput->text(), QStringLiteral("Safe &Output..."));
    // The item stands directly before the break miBreak1 in its menu.
    EXPECT_EQ(settings.miAction->actions().indexOf(settings.miSafeOutput),
              settings.miAction->actions().indexOf(settings.miBreak1) - 1);
    activate(settings);

    QPointer<OutputGuardsDialog> seen;
    QString holdShown;
    // trigger() below does not return until the modal dialog closes. The timer is therefore set
    // beforehand, and its call runs inside the dialog's own event loop, where it reads, edits and
    // confirms with Return.
    QTimer::singleShot(0, &settings, [&] {
        // If no such dialog is active the cast gives null and holdShown stays empty, so the check
        // after trigger() fails.
        seen = qobject_cast<OutputGuardsDialog*>(QApplication::activeModalWidget());
        if (!seen)
            return;
        holdShown = seen->editor(QStringLiteral("HoldMs"))->text();
        seen->editor(QStringLiteral("HoldMs"))->setText(QStringLiteral("900"));
        QTest::keyClick(seen->editor(QStringLiteral("HoldMs")), Qt::Key_Return);
    });
    // Without this a dialog that fails to close would block the test for good. After five seconds
    // it records a failure and closes whatever is modal; as a local timer it cannot fire once the
    // test has ended.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "the dialog was left open";
            modal->close();
        }
    });
    watchdog.start(5000);
    settings.miSafeOutput->trigger();
    EXPECT_EQ(holdShown, QStringLiteral("400"));
    // The QPointer turns null when the dialog is destroyed, so this shows that the menu's handler
    // leaves no dialog behind under the settings window.
    EXPECT_TRUE(seen.isNull()) << "the dialog outlived its call";
    EXPECT_EQ(inForce("HoldMs"), QStringLiteral("900"));
}

TEST_F(OutputGuardsDialogTest, NewItemsKeepTheirCaptionsThroughEveryLanguage)
{
    // Switching there and back shows that the two captions stay the same English text in either
    // language.
    for (const char* language : {"Rus", "Eng"}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(core->SetLanguage(QString::fromLatin1(language)).empty());
        EXPECT_EQ(windows->Settings().miSafeOutput->text(), QStringLiteral("Safe &Output..."));
        EXPECT_EQ(main().pauseOutputItem->text(), QStringLiteral("&Pause Output"));
    }
    // The items around them keep their lines.
    EXPECT_EQ(main().startStopItem->text(), QStringLiteral("Start"));
    EXPECT_EQ(windows->Settings().miClose->text(), QStringLiteral("Close"));
}

TEST_F(OutputGuardsDialogTest, ThePauseItemTogglesThePauseFollowsOneMadeElsewhereAndWorksWhileRecognising)
{
    QAction* item = main().pauseOutputItem;
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isCheckable());
    EXPECT_FALSE(item->isChecked());

    item->trigger();
    EXPECT_TRUE(core->OutputPaused());
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(logText().contains(QStringLiteral("Output paused (the menu)")));
    item->trigger();
    EXPECT_FALSE(core->OutputPaused());
    EXPECT_FALSE(item->isChecked());

    // The pause now comes from the core with another reason, as from the key. The item has to take
    // over the state without toggling it back.
    core->SetOutputPaused(true, "the pause key");
    EXPECT_TRUE(item->isChecked());
    core->SetOutputPaused(false, "the pause key");
    EXPECT_FALSE(item->isChecked());

    activate(main());
    core->ArmAutomaticStart([this] { return main().isVisible(); });
    main().startStopItem->trigger();
    ASSERT_TRUE(core->Recognising());
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_TRUE(core->OutputPaused());
    EXPECT_TRUE(item->isChecked());
    main().startStopItem->trigger();
    // Recognition may end a little after the stop is asked for, so the test waits for it before
    // the program is torn down.
    EXPECT_TRUE(waitUntil([&] { return !core->Recognising(); }));
}

} // namespace
} // namespace okulon
