// The main window's commands that ask the user (a file, a folder, a yes or
// no) and hand the answer to the core; what the core reports is shown in an
// error box.
#include "MainWindow.h"

#include "ApplicationCore.h"
#include "Dialogs.h"
#include "MatrixFiles.h"
#include "WaitCursor.h"

#include <QDateTime>
#include <QFileInfo>

namespace okulon {

namespace {

const char* const LanguageFileDialogTitle = "Открыть файл локализации";
// Captions and patterns alternate between the bars: *.lng files first, then everything. These
// texts are Cyrillic and so are read with fromUtf8, while the plain ASCII filters below go through
// fromLatin1.
const char* const LanguageFileFilter = "Языковой файл|*.lng|все|*";
const char* const StructureFileFilter = "dat|*.dat";
const char* const MatrixFileFilter = "bmp|*.bmp";
const char* const EnglishName = "Eng";
const char* const RussianName = "Rus";

// Translates the toolkit's mouse button into the engine's. A button without a counterpart, such as
// a side button, gives nullopt, and videoPressed then drops the press without calling the core.
std::optional<MouseButton> EngineButton(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton:
        return MouseButton::Left;
    case Qt::RightButton:
        return MouseButton::Right;
    case Qt::MiddleButton:
        return MouseButton::Middle;
    default:
        return std::nullopt;
    }
}

} // namespace

// Shows one box per text, in list order. An empty list shows nothing, so the commands can pass on
// a core call's result without testing it first.
void MainWindow::showErrors(const std::vector<std::string>& errors)
{
    for (const std::string& e : errors)
        m_dialogs.showError(this, QString::fromStdString(e));
}

void MainWindow::videoPressed(Qt::MouseButton button, int x, int y)
{
    if (const auto b = EngineButton(button))
        showErrors(m_core.PressOnVideo(*b, x, y));
}

void MainWindow::setCurrentSettings()
{
    WaitCursor wait;
    showErrors(m_core.ApplyCurrentSettings());
}

void MainWindow::loadProfile()
{
    const auto file = m_dialogs.openFile(this, {});
    if (!file)
        return;
    // Created only once the dialog has returned with a file, and alive to the end of the function,
    // so it spans the load and any error boxes that follow it.
    WaitCursor wait;
    showErrors(m_core.LoadProfile(*file, true));
}

void MainWindow::saveProfile()
{
    FileDialogRequest request;
    request.title = m_core.Languages().messageText(MessageNumber(Msg::SaveFile));
    request.confirmOverwrite = true;
    if (const auto file = m_dialogs.saveFile(this, request)) {
        WaitCursor wait;
        // This call answers with a plain bool instead of a list of errors, so the text for the
        // user is made here.
        if (!m_core.SaveProfile(*file))
            m_dialogs.showError(this, QStringLiteral("The profile could not be written to %1.").arg(*file));
    }
    m_core.LogLine(m_core.Languages().GetMessageText(Msg::ChooseSamplesFolder) + m_core.State().ConfigurationFile,
                   LogCode::Event);
}

void MainWindow::resetSettings()
{
    m_core.LogLine(m_core.Languages().GetMessageText(Msg::RestoringDefaults), LogCode::Event);
    WaitCursor wait;
    showErrors(m_core.ResetProfile());
}

void MainWindow::startCalibration()
{
    showErrors(m_core.StartCalibration());
}

// The cast keeps the low 32 bits of the millisecond clock, which is well defined for an unsigned
// type; the value wraps round after about 49.7 days.
void MainWindow::checkRecognition()
{
    // The order of the prompts differs from check to check: the time mixes it.
    showErrors(m_core.StartRecognitionCheck(static_cast<std::uint32_t>(QDateTime::currentMSecsSinceEpoch())));
}

void MainWindow::setChannelWeights()
{
    showErrors(m_core.SetChannelWeights());
}

void MainWindow::loadStructure()
{
    FileDialogRequest request;
    request.title = m_core.Languages().messageText(MessageNumber(Msg::OpenStructureFile));
    request.filter = QString::fromLatin1(StructureFileFilter);
    // A dialog left without a choice gives an empty optional, and the core is then not called at
    // all.
    if (const auto file = m_dialogs.openFile(this, request))
        showErrors(m_core.LoadStructure(file->toStdString()));
}

void MainWindow::loadMatrix()
{
    FileDialogRequest request;
    request.filter = QString::fromLatin1(MatrixFileFilter);
    if (const auto file = m_dialogs.openFile(this, request)) {
        WaitCursor wait;
        showErrors(m_core.LoadMatrix(file->toStdString()));
    }
}

void MainWindow::saveMatrix()
{
    FileDialogRequest request;
    request.title = m_core.Languages().messageText(MessageNumber(Msg::ChooseSamplesFolder));
    const auto file = m_dialogs.saveFile(this, request);
    // The optional is tested before its text is read; an empty name counts as no choice, just as a
    // cancelled dialog does.
    if (!file || file->isEmpty())
        return;
    // The name to be written is derived from the chosen one and may differ from it, so the
    // question about replacing a file has to be asked here, about the derived name.
    const QString target = QString::fromStdString(MatrixFileNameFor(file->toStdString()));
    if (QFileInfo::exists(target)
        && !m_dialogs.askYesNo(this, m_core.Languages().messageText(MessageNumber(Msg::ChooseSamplesFolder)),
                               QStringLiteral("%1 already exists. Replace it?").arg(target)))
        return;
    WaitCursor wait;
    // The core gets the name as chosen, not the derived one. The question above fits only as long
    // as the core derives its target in the same way.
    showErrors(m_core.SaveMatrix(file->toStdString()));
}

void MainWindow::clearMatrix()
{
    showErrors(m_core.ClearMatrix());
}

void MainWindow::exportSamples()
{
    const auto folder = m_dialogs.selectFolder(
        this, m_core.Languages().messageText(MessageNumber(Msg::ChooseSamplesFolder)), QString());
    if (!folder || folder->isEmpty())
        return;
    WaitCursor wait;
    showErrors(m_core.ExportSampleFolder(folder->toStdString()));
}

void MainWindow::importSamples()
{
    const auto folder = m_dialogs.selectFolder(
        this, m_core.Languages().messageText(MessageNumber(Msg::ChooseSamplesFolder)), QString());
    if (!folder || folder->isEmpty())
        return;
    WaitCursor wait;
    showErrors(m_core.ImportSampleFolder(folder->toStdString()));
}

void MainWindow::loadLanguageFile()
{
    FileDialogRequest request;
    request.title = QString::fromUtf8(LanguageFileDialogTitle);
    request.filter = QString::fromUtf8(LanguageFileFilter);
    const auto file = m_dialogs.openFile(this, request);
    if (!file)
        return;
    WaitCursor wait;
    showErrors(m_core.LoadLanguageFile(*file));
}

void MainWindow::setEnglish()
{
    WaitCursor wait;
    showErrors(m_core.SetLanguage(QString::fromLatin1(EnglishName)));
}

void MainWindow::setRussian()
{
    WaitCursor wait;
    showErrors(m_core.SetLanguage(QString::fromLatin1(RussianName)));
}

// Asks for no file: the name comes from the language texts themselves, and it is shown if the
// write fails.
void MainWindow::dumpLanguage()
{
    WaitCursor wait;
    if (!m_core.DumpCurrentLanguage())
        m_dialogs.showError(this, QStringLiteral("The language file %1 could not be written.")
                                      .arg(m_core.Languages().dumpFileName()));
}

// Goes through close(), so the window gets the same close event as from its title bar and can
// still act on it.
void MainWindow::halt()
{
    close();
}

} // namespace okulon
