// The "Safe Output" page of the settings window: the output guards of the
// profile's [Okulon] section, one row per key with its name, an editor, the
// unit and what it does. The values are text, checked by the core when the
// dialog is confirmed, as the settings grid's values are; a refused value is
// said in the error box and left in its editor for correction.
#pragma once

#include <QDialog>
#include <QMap>
#include <QString>

class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;

namespace okulon {

class ApplicationCore;
class IDialogs;

class OutputGuardsDialog : public QDialog {
    Q_OBJECT

public:
    // Reads the values in force now.
    OutputGuardsDialog(ApplicationCore& core, IDialogs& dialogs, QWidget* parent = nullptr);

    // Creates the dialog for this one call, shows it modally over parent and
    // destroys it.
    static void Edit(ApplicationCore& core, IDialogs& dialogs, QWidget* parent);

    // The editor of a key of OutputGuardKeys(); null for any other name.
    QLineEdit* editor(const QString& key) const { return m_editors.value(key); }

    // Opens the key-code chooser on the pause key's editor and writes the
    // name of the key chosen into it.
    void choosePauseKey();
    // Empties the pause key's editor: no pause key.
    void clearPauseKey();

    // OK: every value changed since the dialog opened goes to the core. All
    // accepted: the dialog closes. A value refused: the error box says why,
    // the values accepted stay so, and the dialog stays open with the focus
    // on the first refused editor.
    void accept() override;

    QPushButton* choosePauseKeyButton = nullptr;
    QPushButton* clearPauseKeyButton = nullptr;
    // Delivery: window or global.
    QComboBox* deliveryChoice = nullptr;
    QDialogButtonBox* buttons = nullptr;

private:
    ApplicationCore& m_core;
    IDialogs& m_dialogs;
    QMap<QString, QLineEdit*> m_editors;
    // The text each editor held when the dialog opened or its value was last
    // accepted: an editor showing it again has nothing to apply.
    QMap<QString, QString> m_inForce;
};

} // namespace okulon
