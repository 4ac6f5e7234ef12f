#include "OutputGuardsDialog.h"

#include "ApplicationCore.h"
#include "Dialogs.h"
#include "OutputGuardSettings.h"
#include "ValueText.h"
#include "VirtualKeyNames.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

namespace okulon {

namespace {

constexpr const char* PauseKey = "PauseKey";
constexpr const char* Delivery = "Delivery";
constexpr int MeaningWidthChars = 56;

// The letter each key's label underlines: the focus goes to its editor.
// The names stay whole, as the profiles write them.
QString LabelWithMnemonic(const QString& name)
{
    if (name == QLatin1String("PauseCloseS"))
        return QStringLiteral("PauseClose&S");
    if (name == QLatin1String("MinKeyDownMs"))
        return QStringLiteral("M&inKeyDownMs");
    return QLatin1Char('&') + name;
}

} // namespace

OutputGuardsDialog::OutputGuardsDialog(ApplicationCore& core, IDialogs& dialogs, QWidget* parent)
    : QDialog(parent)
    , m_core(core)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("OutputGuardsDialog"));
    setWindowTitle(QStringLiteral("Safe Output"));

    auto* intro = new QLabel(QStringLiteral("Guards on the keys the recognition sends, kept in the profile's [%1] "
                                            "section. 0 or an empty key turns a guard off.")
                                 .arg(QLatin1String(OutputGuardSection)),
                             this);
    intro->setWordWrap(true);

    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    const OutputGuardSettings& inForce = m_core.OutputGuards();
    QWidget* lastInTabOrder = nullptr;
    const auto follow = [&](QWidget* w) {
        if (lastInTabOrder)
            setTabOrder(lastInTabOrder, w);
        lastInTabOrder = w;
    };
    int row = 0;
    for (const OutputGuardKey& k : OutputGuardKeys()) {
        const QString name = QLatin1String(k.name);
        const QString meaning = QString::fromUtf8(k.meaning);

        auto* editor = new QLineEdit(OutputGuardText(inForce, name), this);
        editor->setObjectName(name);
        editor->setToolTip(meaning);
        editor->setAccessibleDescription(meaning);
        m_editors.insert(name, editor);
        m_inForce.insert(name, editor->text());

        // The delivery is one of two words: chosen from a list, the editor
        // behind it keeps the text that OK sends.
        QWidget* field = editor;
        if (name == QLatin1String(Delivery)) {
            deliveryChoice = new QComboBox(this);
            deliveryChoice->setObjectName(QStringLiteral("cbDelivery"));
            deliveryChoice->addItems({QStringLiteral("window"), QStringLiteral("global")});
            deliveryChoice->setCurrentText(editor->text());
            deliveryChoice->setToolTip(meaning);
            deliveryChoice->setAccessibleDescription(meaning);
            connect(deliveryChoice, &QComboBox::currentTextChanged, editor, &QLineEdit::setText);
            editor->hide();
            field = deliveryChoice;
        }

        auto* label = new QLabel(LabelWithMnemonic(name), this);
        label->setObjectName(QStringLiteral("l") + name);
        label->setBuddy(field);
        label->setToolTip(meaning);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        follow(field);

        if (name == QLatin1String(PauseKey)) {
            // The key is picked from the chooser, or typed by its VK_ name.
            editor->setPlaceholderText(QStringLiteral("none"));
            choosePauseKeyButton = new QPushButton(QStringLiteral("Choose &Key..."), this);
            choosePauseKeyButton->setObjectName(QStringLiteral("bChoosePauseKey"));
            choosePauseKeyButton->setAutoDefault(false);
            choosePauseKeyButton->setToolTip(QStringLiteral("Pick the pause key in the key-code chooser"));
            clearPauseKeyButton = new QPushButton(QStringLiteral("Clea&r"), this);
            clearPauseKeyButton->setObjectName(QStringLiteral("bClearPauseKey"));
            clearPauseKeyButton->setAutoDefault(false);
            clearPauseKeyButton->setToolTip(QStringLiteral("No pause key"));
            auto* keyButtons = new QHBoxLayout;
            keyButtons->addWidget(choosePauseKeyButton);
            keyButtons->addWidget(clearPauseKeyButton);
            grid->addLayout(keyButtons, row, 2);
            follow(choosePauseKeyButton);
            follow(clearPauseKeyButton);
            connect(choosePauseKeyButton, &QPushButton::clicked, this, &OutputGuardsDialog::choosePauseKey);
            connect(clearPauseKeyButton, &QPushButton::clicked, this, &OutputGuardsDialog::clearPauseKey);
        } else {
            auto* unit = new QLabel(QString::fromUtf8(k.unit), this);
            unit->setObjectName(QStringLiteral("u") + name);
            grid->addWidget(unit, row, 2);
        }
        ++row;

        auto* text = new QLabel(meaning, this);
        text->setObjectName(QStringLiteral("m") + name);
        text->setWordWrap(true);
        // Wide enough for a meaning on two lines at most, with a gap before the next key.
        text->setMinimumWidth(text->fontMetrics().averageCharWidth() * MeaningWidthChars);
        text->setContentsMargins(0, 0, 0, text->fontMetrics().height() / 2);
        grid->addWidget(text, row, 1, 1, 2);
        ++row;
    }

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &OutputGuardsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &OutputGuardsDialog::reject);
    follow(buttons->button(QDialogButtonBox::Ok));
    follow(buttons->button(QDialogButtonBox::Cancel));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_editors.value(QLatin1String(OutputGuardKeys().front().name))->setFocus();
}

void OutputGuardsDialog::Edit(ApplicationCore& core, IDialogs& dialogs, QWidget* parent)
{
    // On the heap and watched: a parent destroyed during the modal loop takes
    // the dialog with it.
    QPointer<OutputGuardsDialog> dialog = new OutputGuardsDialog(core, dialogs, parent);
    PrepareOwnedDialog(dialog, parent);
    dialog->exec();
    delete dialog;
}

void OutputGuardsDialog::choosePauseKey()
{
    QLineEdit* edit = editor(QLatin1String(PauseKey));
    const int code = VirtualKeyFromName(TrimBlanks(edit->text()).toStdString());
    const int chosen = m_dialogs.chooseKeyCode(this, code);
    // The chooser gives back the code it opened on when cancelled; a name it
    // opened on stays, written as the chooser names it.
    if (chosen == code && code == 0)
        return;
    const char* name = VirtualKeyConstantName(chosen);
    if (!name) {
        m_dialogs.showError(this, QStringLiteral("Key code %1 has no VK_ name; %2 takes a key that has one")
                                      .arg(chosen)
                                      .arg(QLatin1String(PauseKey)));
        return;
    }
    edit->setText(QString::fromLatin1(name));
}

void OutputGuardsDialog::clearPauseKey()
{
    QLineEdit* edit = editor(QLatin1String(PauseKey));
    edit->clear();
    edit->setFocus();
}

void OutputGuardsDialog::accept()
{
    QStringList refusals;
    QLineEdit* firstRefused = nullptr;
    for (const OutputGuardKey& k : OutputGuardKeys()) {
        const QString name = QLatin1String(k.name);
        QLineEdit* edit = m_editors.value(name);
        if (edit->text() == m_inForce.value(name))
            continue;
        const CommandErrors errors = m_core.SetOutputGuard(name, edit->text());
        if (!errors.empty()) {
            refusals << JoinErrors(errors);
            if (!firstRefused)
                firstRefused = edit;
            continue;
        }
        // As the profile will write it ("vk_f12" -> "VK_F12", blanks gone).
        const QString accepted = OutputGuardText(m_core.OutputGuards(), name);
        edit->setText(accepted);
        m_inForce.insert(name, accepted);
    }
    if (!firstRefused) {
        QDialog::accept();
        return;
    }
    m_dialogs.showError(this, refusals.join(QLatin1Char('\n')));
    firstRefused->setFocus();
    firstRefused->selectAll();
}

} // namespace okulon
