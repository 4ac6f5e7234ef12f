/*
 * Runs the program's modal dialogs and hands back the user's answer, with an empty optional for a
 * cancelled choice of file, folder, colour, font or number. The toolkit dialogs built here live on
 * the stack and pass through PrepareOwnedDialog before exec, which keeps them on top and attaches
 * a DialogPlacer. When the dialog is shown, the placer computes its corner with DialogPlacement
 * and moves it there. The file dialogs also share Prepare for their request and Run for their
 * result.
 */
#include "Dialogs.h"

#include "KeyCodeDialog.h"
#include "StoredGeometry.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace okulon {

// For example "Pictures|*.bmp;*.png|All|*" becomes "Pictures (*.bmp *.png);;All (*)": Qt separates
// patterns by spaces and filters by two semicolons.
QString NameFiltersFromPairs(const QString& pairs)
{
    const QStringList parts = pairs.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        filters << parts[i] + QStringLiteral(" (") + patterns + u')';
    }
    return filters.join(QStringLiteral(";;"));
}

QPoint DialogPlacement(QSize dialog, const QRect& owner, const QRect& screen)
{
    const QRect around = owner.isValid() ? owner : screen;
    // An owner 800 x 600 at (100, 100) and a dialog of 400 x 300 give (300, 250). A dialog larger
    // than its owner gets a negative offset and may start off the screen, which the last step
    // corrects. Without a valid screen the centred point is returned as it is.
    const QPoint p(around.x() + (around.width() - dialog.width()) / 2,
                   around.y() + (around.height() - dialog.height()) / 2);
    return screen.isValid() ? KeepWholeOn(p, dialog, screen) : p;
}

namespace {

// Places a dialog as it is shown, when its size is final.
class DialogPlacer : public QObject {
public:
    // The dialog is the placer's parent and deletes it, so a plain pointer to the dialog is
    // enough. The owner has its own lifetime, so a QPointer follows it and turns null if it is
    // destroyed.
    DialogPlacer(QWidget* dialog, QWidget* owner) : QObject(dialog), m_dialog(dialog), m_owner(owner) { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Show)
            place();
        // The event is only observed; returning true would keep it from the dialog.
        return false;
    }

private:
    void place()
    {
        // The owner may be a control inside a window; centring uses the top-level window around
        // it. A hidden owner is ignored for the position, and the dialog's own screen is used
        // instead.
        QWidget* owner = m_owner ? m_owner->window() : nullptr;
        const bool ownerShown = owner && owner->isVisible();
        QScreen* screen = ownerShown ? owner->screen() : m_dialog->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        // Frame margins are known only once the window manager framed the
        // window: until then the title bar is allowed for by the owner's,
        // which has the same frame.
        const QSize outer = ExpectedFrame(m_dialog, owner).size();
        const QPoint at = DialogPlacement(outer, ownerShown ? owner->frameGeometry() : QRect(),
                                          screen->availableGeometry());
        m_dialog->move(at);
    }

    QWidget* m_dialog;
    QPointer<QWidget> m_owner;
};

void Prepare(QFileDialog& dialog, const FileDialogRequest& request)
{
    // A dialog of the desktop's own would not stay above our windows.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    PrepareOwnedDialog(&dialog, dialog.parentWidget());
    dialog.setWindowTitle(request.title);
    if (!request.filter.isEmpty())
        dialog.setNameFilter(NameFiltersFromPairs(request.filter));
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.initialPath.isEmpty()) {
        // An existing folder is opened with nothing selected. Any other path is taken as a file:
        // "/data/log.txt" opens "/data" with "log.txt" filled in, and a folder that does not exist
        // is likewise split into its parent and a name.
        const QFileInfo info(request.initialPath);
        dialog.setDirectory(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
        if (!info.isDir())
            dialog.selectFile(info.fileName());
    }
}

std::optional<QString> Run(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

void PrepareOwnedDialog(QWidget* dialog, QWidget* owner)
{
    // The settings window and the capture frame stay on top: a dialog that
    // did not would open under them, its buttons out of reach.
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Must happen before the dialog is shown, or the placer misses the show event.
    dialog->installEventFilter(new DialogPlacer(dialog, owner));
}

std::optional<QString> QtDialogs::openFile(QWidget* parent, const FileDialogRequest& request)
{
    QFileDialog dialog(parent);
    Prepare(dialog, request);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return Run(dialog);
}

std::optional<QString> QtDialogs::saveFile(QWidget* parent, const FileDialogRequest& request)
{
    QFileDialog dialog(parent);
    Prepare(dialog, request);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The windows ask themselves where they must (after adding an extension).
    if (!request.confirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    return Run(dialog);
}

std::optional<QString> QtDialogs::selectFolder(QWidget* parent, const QString& title, const QString& start)
{
    QFileDialog dialog(parent, title, start);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    PrepareOwnedDialog(&dialog, parent);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    const auto folder = Run(dialog);
    // An empty path counts as cancelled, so a caller that gets a value always has a path.
    if (!folder || folder->isEmpty())
        return std::nullopt;
    return folder;
}

std::optional<QColor> QtDialogs::chooseColour(QWidget* parent, const QColor& initial)
{
    QColorDialog dialog(initial, parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    PrepareOwnedDialog(&dialog, parent);
    if (dialog.exec() != QDialog::Accepted || !dialog.selectedColor().isValid())
        return std::nullopt;
    return dialog.selectedColor();
}

std::optional<FontChoice> QtDialogs::chooseFont(QWidget* parent, const FontChoice& initial)
{
    QFont font(initial.family);
    // QFont accepts only point sizes above zero; 0 or -1 falls back to 8.
    font.setPointSize(initial.pointSize > 0 ? initial.pointSize : 8);
    QFontDialog dialog(font, parent);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    PrepareOwnedDialog(&dialog, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QFont chosen = dialog.selectedFont();
    // Starts from the initial choice because the font dialog's result sets only family and size;
    // the colour passes through unchanged.
    FontChoice result = initial;
    result.family = chosen.family();
    result.pointSize = chosen.pointSize();
    return result;
}

std::optional<double> QtDialogs::enterNumber(QWidget* parent, double initial)
{
    QInputDialog dialog(parent);
    PrepareOwnedDialog(&dialog, parent);
    dialog.setWindowTitle(QStringLiteral("Okulon"));
    dialog.setInputMode(QInputDialog::DoubleInput);
    // Range and decimals come before the value, because the spin box clamps and rounds a value as
    // it is set. With six decimals 0.12345678 becomes 0.123457, and that is what comes back even
    // if the user changes nothing.
    dialog.setDoubleRange(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
    dialog.setDoubleDecimals(6);
    dialog.setDoubleValue(initial);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.doubleValue();
}

int QtDialogs::chooseKeyCode(QWidget* parent, int code)
{
    return KeyCodeDialog::ChooseKeyCode(parent, code);
}

void QtDialogs::showError(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(ErrorBoxTitle), text, QMessageBox::Ok, parent);
    PrepareOwnedDialog(&box, parent);
    box.exec();
}

bool QtDialogs::askYesNo(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    // Enter answers No unless the user moves to Yes, and any result other than Yes counts as no.
    box.setDefaultButton(QMessageBox::No);
    PrepareOwnedDialog(&box, parent);
    return box.exec() == QMessageBox::Yes;
}

// An empty list gives an empty text, and a single error stands without a separator.
QString JoinErrors(const std::vector<std::string>& errors)
{
    QStringList parts;
    for (const std::string& e : errors)
        parts << QString::fromStdString(e);
    return parts.join(QStringLiteral("; "));
}

} // namespace okulon
