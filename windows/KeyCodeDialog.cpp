#include "KeyCodeDialog.h"

#include "Dialogs.h"

#include "Numbers.h"
#include "VirtualKeys.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace okulon {
namespace {

const char* const DialogCaption = "Choose ASCII-code";
const char* const ChooseButtonCaption = "Press to choose ASCII-code by pressing keyboard button";
const char* const WaitingCaption = "Waiting for button to press...";

QComboBox* MakeCodeList(QWidget* parent, const char* name, QString (*text)(int))
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    list->setEditable(false);
    for (int code = 0; code < CodeCount; ++code)
        list->addItem(text(code));
    list->setCurrentIndex(0);
    return list;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* caption, QWidget* buddy)
{
    auto* label = new QLabel(QLatin1String(caption), parent);
    label->setObjectName(QLatin1String(name));
    label->setBuddy(buddy);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption)
{
    auto* button = new QPushButton(QLatin1String(caption), parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

KeyCodeDialog::KeyCodeDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("fASCIICodeDialog"));
    setWindowTitle(QLatin1String(DialogCaption));

    cbDecCode = MakeCodeList(this, "cbDecCode", DecimalCodeText);
    cbHexCode = MakeCodeList(this, "cbHexCode", HexCodeText);
    cbCharCode = MakeCodeList(this, "cbCharCode", CharCodeText);
    cbVirtualKeyCode = MakeCodeList(this, "cbVirtualKeyCode", VirtualKeyName);
    lDecCode = MakeLabel(this, "lDecCode", "DEC", cbDecCode);
    lHexCode = MakeLabel(this, "lHexCode", "HEX", cbHexCode);
    lCharCode = MakeLabel(this, "lCharCode", "CHAR", cbCharCode);
    lVirtualKeyCode = MakeLabel(this, "lVirtualKeyCode", "VK", cbVirtualKeyCode);
    bChooseKeyBoardButton = MakeButton(this, "bChooseKeyBoardButton", ChooseButtonCaption);
    bbOk = MakeButton(this, "bbOk", "OK");
    bbCancel = MakeButton(this, "bbCancel", "Cancel");
    bbOk->setDefault(true);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(bbOk, QDialogButtonBox::AcceptRole);
    buttons->addButton(bbCancel, QDialogButtonBox::RejectRole);

    auto* layout = new QGridLayout(this);
    QLabel* labels[] = {lDecCode, lHexCode, lCharCode, lVirtualKeyCode};
    QComboBox* lists[] = {cbDecCode, cbHexCode, cbCharCode, cbVirtualKeyCode};
    for (int column = 0; column < 4; ++column) {
        layout->addWidget(labels[column], 0, column);
        layout->addWidget(lists[column], 1, column);
    }
    layout->addWidget(bChooseKeyBoardButton, 2, 0, 1, 4);
    layout->addWidget(buttons, 3, 0, 1, 4);
    // A dialog border: the window keeps the size its contents need.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    for (QComboBox* list : lists)
        connect(list, &QComboBox::currentIndexChanged, this, &KeyCodeDialog::cbDecCodeChange);
    connect(bChooseKeyBoardButton, &QPushButton::clicked, this, &KeyCodeDialog::waitForKey);
    connect(bbOk, &QPushButton::clicked, this, [this] { done(ModalResultOk); });
    connect(bbCancel, &QPushButton::clicked, this, &KeyCodeDialog::reject);

    // Key preview: watch the dialog and every control in it.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

int KeyCodeDialog::ChooseKeyCode(QWidget* parent, int code)
{
    // On the heap and watched: a parent destroyed during the modal loop takes
    // the dialog with it.
    QPointer<KeyCodeDialog> dialog = new KeyCodeDialog(parent);
    PrepareOwnedDialog(dialog, parent);
    if (code >= 0 && code < CodeCount)
        dialog->SelectCode(code);
    dialog->WaitingForKey = false;
    const int result = dialog->exec();
    if (!dialog)
        return code;
    if (result == ModalResultOk)
        code = dialog->cbDecCode->currentIndex();
    if (dialog->WaitingForKey)
        dialog->endWaiting();
    delete dialog;
    return code;
}

void KeyCodeDialog::SelectCode(int i)
{
    if (i < 0 || i >= CodeCount)
        return;
    for (QComboBox* list : {cbDecCode, cbHexCode, cbCharCode, cbVirtualKeyCode}) {
        if (list->currentIndex() != i)
            list->setCurrentIndex(i);
    }
}

void KeyCodeDialog::cbDecCodeChange(int index)
{
    SelectCode(index);
}

void KeyCodeDialog::waitForKey()
{
    if (WaitingForKey)
        return;
    SavedButtonCaption = bChooseKeyBoardButton->text();
    bChooseKeyBoardButton->setText(QLatin1String(WaitingCaption));
    WaitingForKey = true;
    m_pressedWhileWaiting.clear();
}

void KeyCodeDialog::keyChosen(int key)
{
    if (!WaitingForKey)
        return;
    SelectCode(key);
    endWaiting();
}

void KeyCodeDialog::reject()
{
    done(ModalResultCancel);
}

void KeyCodeDialog::endWaiting()
{
    bChooseKeyBoardButton->setText(SavedButtonCaption);
    WaitingForKey = false;
    m_pressedWhileWaiting.clear();
}

bool KeyCodeDialog::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        return previewKeyPress(static_cast<const QKeyEvent&>(*event));
    case QEvent::KeyRelease:
        return previewKeyRelease(static_cast<const QKeyEvent&>(*event));
    default:
        return QDialog::eventFilter(watched, event);
    }
}

// Escape cancels whichever control has the focus (a list would otherwise
// take it as a search key). While waiting, any other key only chooses a code:
// its press is remembered and goes no further (Space would otherwise open a
// list or press the button again, Enter would press OK).
bool KeyCodeDialog::previewKeyPress(const QKeyEvent& event)
{
    if (event.key() == Qt::Key_Escape && event.modifiers() == Qt::NoModifier) {
        reject();
        return true;
    }
    if (!WaitingForKey)
        return false;
    if (!event.isAutoRepeat())
        m_pressedWhileWaiting.push_back({event.key(), event.nativeScanCode()});
    return true;
}

bool KeyCodeDialog::previewKeyRelease(const QKeyEvent& event)
{
    if (!WaitingForKey)
        return false;
    if (event.isAutoRepeat())
        return true;
    // The scan code names the physical key where the platform reports one;
    // the Qt key can differ between press and release (Shift let go first).
    const auto samePhysicalKey = [&event](const PressedKey& pressed) {
        if (pressed.nativeScanCode != 0 && event.nativeScanCode() != 0)
            return pressed.nativeScanCode == event.nativeScanCode();
        return pressed.qtKey == event.key();
    };
    const auto pressed = std::find_if(m_pressedWhileWaiting.begin(), m_pressedWhileWaiting.end(), samePhysicalKey);
    if (pressed == m_pressedWhileWaiting.end())
        return false; // pressed before the wait began: not a choice
    m_pressedWhileWaiting.erase(pressed);
    const int key = VirtualKeyFromKeyEvent(event);
    if (key != NoVirtualKey)
        keyChosen(key); // a key without a virtual-key code leaves the wait on
    return true;
}

KeyCodeChoice ChooseKeyCodeText(const QString& cellText, const std::function<int(int)>& runDialog)
{
    // The key code runs up to the first blank after its first character.
    qsizetype start = 0;
    while (start < cellText.size() && cellText[start] == QLatin1Char(' '))
        ++start;
    qsizetype end = cellText.indexOf(QLatin1Char(' '), start);
    if (end < 0)
        end = cellText.size();
    const QString leading = cellText.left(end);
    const auto code = ParseInt32(leading.toStdString());
    if (!code)
        return {cellText, QStringLiteral("'%1' is not a valid integer value").arg(leading)};
    const int chosen = runDialog(*code);
    if (chosen == *code)
        return {cellText, QString()};
    return {QString::number(chosen) + cellText.mid(end), QString()};
}

} // namespace okulon
