// The key-code chooser: a small fixed-size dialog that shows one code 0..255
// four ways (decimal, hexadecimal, character, virtual-key name) and lets the
// user pick it from any of the four lists or by pressing a key. The settings
// grid opens it for a key-and-action cell through ChooseKeyCodeText.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

class QComboBox;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace okulon {

class KeyCodeDialog : public QDialog {
    Q_OBJECT

public:
    // The results the dialog closes with: 1 for OK, 2 for Cancel.
    static constexpr int ModalResultOk = 1;
    static constexpr int ModalResultCancel = 2;

    explicit KeyCodeDialog(QWidget* parent = nullptr);

    // Creates the dialog for this one call, shows it modally with code
    // selected and destroys it. Returns the code shown when the user confirms
    // with OK, and code unchanged on Cancel, Escape or the title-bar close.
    // A code outside 0..255 (256 included) leaves the lists at code 0.
    static int ChooseKeyCode(QWidget* parent, int code);

    // Shows code i in all four lists; codes outside 0..255 change nothing.
    void SelectCode(int i);

    // The change handler of all four lists.
    void cbDecCodeChange(int index);
    // Starts waiting for a key (the button's caption says so).
    void waitForKey();
    // A key with virtual-key code key was released: while waiting it is the
    // chosen code and the wait ends.
    void keyChosen(int key);

    void reject() override; // Cancel, Escape and the title-bar close

    QLabel* lDecCode;
    QComboBox* cbDecCode;
    QLabel* lHexCode;
    QComboBox* cbHexCode;
    QLabel* lCharCode;
    QComboBox* cbCharCode;
    QLabel* lVirtualKeyCode;
    QComboBox* cbVirtualKeyCode;
    QPushButton* bChooseKeyBoardButton;
    QPushButton* bbOk;
    QPushButton* bbCancel;

    bool WaitingForKey = false;
    QString SavedButtonCaption;

protected:
    // Key preview: the dialog sees every key before the focused control does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PressedKey {
        int qtKey;
        quint32 nativeScanCode;
    };

    bool previewKeyPress(const QKeyEvent& event);
    bool previewKeyRelease(const QKeyEvent& event);
    void endWaiting();

    // Keys pressed since the wait began. A release counts only when its press
    // is here, so the release of the Enter that pressed the button (which
    // clicks on the press) is not taken for the chosen key.
    std::vector<PressedKey> m_pressedWhileWaiting;
};

// What becomes of a settings-grid cell when the chooser is opened on it.
struct KeyCodeChoice {
    QString text; // the cell's new text; the cell text unchanged on error
    QString error; // empty, or the invalid-integer error; no dialog ran then
};

// The chooser on a key-and-action cell such as "32 2": the leading key code
// (up to the first blank after the code) goes to runDialog, which returns the
// chosen code (KeyCodeDialog::ChooseKeyCode in the program); the rest of
// the cell, the " action" part, is kept behind the chosen code. A cell whose
// leading part is not an integer gives the invalid-integer error and runs no
// dialog. When runDialog returns the code it was given (Cancel) the cell text
// comes back unchanged.
KeyCodeChoice ChooseKeyCodeText(const QString& cellText, const std::function<int(int)>& runDialog);

} // namespace okulon
