/*
 * Builds the program's windows in a fixed order, joins them to each other and to the application
 * core, and takes the joins apart again at the end. The constructor first creates the windows,
 * then hands the main window plain pointers to the secondary ones, then connects signals and
 * installs the callbacks through which the core asks about windows or changes them, and shows the
 * main window last. This class keeps ownership throughout; the core, the main window and the
 * lambdas hold plain pointers. The destructor therefore withdraws pointers from the core before
 * the members are destroyed.
 */
#include "ProgramWindows.h"

#include "ApplicationCore.h"
#include "CaptionTree.h"
#include "AboutWindow.h"
#include "EventLogWindow.h"
#include "CaptureFrameWindow.h"
#include "CalibrationPromptWindow.h"
#include "StripesWindow.h"
#include "StructuresWindow.h"
#include "SettingsWindow.h"
#include "ChannelsWindow.h"
#include "MatrixWindow.h"
#include "MainWindow.h"
#include "ViewSignals.h"
#include "RecognitionCheckWindow.h"
#include "RecognitionCheckResultWindow.h"

#include <QApplication>
#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace okulon {

// The core, the view signals and the dialogs are borrowed and must outlive this object: the
// windows and several lambdas keep using them, and the destructor calls the core again.
ProgramWindows::ProgramWindows(ApplicationCore& core, ViewSignals& views, IDialogs& dialogs)
    : m_core(core)
{
    m_formP = std::make_unique<CaptureFrameWindow>(core, dialogs);
    m_about = std::make_unique<AboutWindow>(core.WindowPlaces());
    m_matrix = std::make_unique<MatrixWindow>(core, views);
    m_stripes = std::make_unique<StripesWindow>(core, views);
    m_log = std::make_unique<EventLogWindow>(*core.ProgramLog(), core.WindowPlaces(), dialogs);
    m_channels = std::make_unique<ChannelsWindow>(core, views);
    m_structures = std::make_unique<StructuresWindow>(core, views);
    m_prompt = std::make_unique<CalibrationPromptWindow>();
    // Where the target area lies on the screen: the prompts keep off it.
    const auto targetArea = [&core] {
        // The state is read at each call, so a target area that moves or changes size is followed.
        // An origin of (100, 50) with a 320 by 240 target gives QRect(100, 50, 320, 240).
        const TrackerState& s = core.State();
        return QRect(s.CaptureOrigin.X, s.CaptureOrigin.Y, s.TargetWidth, s.TargetHeight);
    };
    m_prompt->setTargetArea(targetArea);
    core.SetPromptWindow(m_prompt.get());
    m_main = std::make_unique<MainWindow>(core, views, dialogs);
    m_settings = std::make_unique<SettingsWindow>(core, dialogs);
    m_check = std::make_unique<RecognitionCheckWindow>(core);
    m_check->setTargetArea(targetArea);
    m_checkResult = std::make_unique<RecognitionCheckResultWindow>(core, dialogs);
    core.SetRecognitionCheckView(m_check.get());
    // The check window only announces its result; this connection opens the result window with it.
    // The result window is the context object, so Qt drops the connection when that window is
    // destroyed.
    QObject::connect(m_check.get(), &RecognitionCheckWindow::ended, m_checkResult.get(),
                     [result = m_checkResult.get()](const okulon::CheckResult& r) { result->showResult(r); });

    // Filled only now because the settings window is built after the main window. The calibration
    // prompt, the check and its result window are not handed over.
    SecondaryWindows windows;
    windows.captureFrame = m_formP.get();
    windows.about = m_about.get();
    windows.matrix = m_matrix.get();
    windows.eventLog = m_log.get();
    windows.stripes = m_stripes.get();
    windows.channels = m_channels.get();
    windows.structures = m_structures.get();
    windows.settings = m_settings.get();
    m_main->setSecondaryWindows(windows);

    CaptureFrameWindow* frame = m_formP.get();
    MainWindow* main = m_main.get();
    views.setCaptureFramePositionQuery([frame] { return frame->framePosition(); });
    QObject::connect(&views, &ViewSignals::captureFramePlacementRequested, frame, &CaptureFrameWindow::placeFrame);
    QObject::connect(&views, &ViewSignals::captureFrameSizeRequested, frame, &CaptureFrameWindow::sizeFrame);
    // Once the main window is closing, visibility requests are dropped, so a late one cannot bring
    // the frame back on the screen.
    QObject::connect(&views, &ViewSignals::captureFrameVisibilityRequested, frame, [frame, main](bool visible) {
        if (!main->closing())
            frame->setVisible(visible);
    });
    // Closing the capture frame closes the main window, whereas the windows connected below only
    // report their own menu item.
    QObject::connect(frame, &CaptureFrameWindow::closeRequested, main, &QWidget::close);
    // Closing a window runs its menu toggle, which leaves everything as it is
    // while the main window is hidden (the program is closing).
    QObject::connect(m_settings.get(), &SettingsWindow::closedByUser, main,
                     [main] { main->secondaryWindowClosed(main->settingsWindowItem); });
    QObject::connect(m_log.get(), &EventLogWindow::closeRequested, main,
                     [main] { main->secondaryWindowClosed(main->eventLogItem); });
    QObject::connect(m_matrix.get(), &MatrixWindow::closeRequested, main,
                     [main] { main->secondaryWindowClosed(main->matrixWindowItem); });
    QObject::connect(m_stripes.get(), &StripesWindow::closeRequested, main,
                     [main] { main->secondaryWindowClosed(main->stripesItem); });
    QObject::connect(m_channels.get(), &ChannelsWindow::closeRequested, main,
                     [main] { main->secondaryWindowClosed(main->channelsItem); });
    QObject::connect(m_structures.get(), &StructuresWindow::closeRequested, main,
                     [main] { main->secondaryWindowClosed(main->structuresItem); });
    // The parameter follows the log only while the main window is visible, so a log shown before
    // or after that leaves the setting alone.
    QObject::connect(m_log.get(), &EventLogWindow::shown, main, [&core, main] {
        if (main->isVisible())
            core.SetViewShown(Param::ShowEventLog, true);
    });

    // Keys never go to one of our own windows, whatever parameter 101 says.
    const std::vector<QWidget*> own{m_formP.get(),    m_about.get(),    m_matrix.get(),
                                   m_stripes.get(),  m_log.get(),      m_channels.get(),
                                   m_structures.get(), m_prompt.get(), m_main.get(),
                                   m_settings.get(), m_check.get(), m_checkResult.get()};
    // Titles are compared at each call, so one that changes later still matches. The match is
    // exact, including case. A window added to this class must also join the list above, or its
    // title is not recognised as our own.
    core.SetOwnWindowCaptions([own](const std::string& caption) {
        const QString title = QString::fromStdString(caption);
        return std::any_of(own.begin(), own.end(), [&](const QWidget* w) { return w->windowTitle() == title; });
    });
    // Keys typed into the system's input must not work our own commands; and
    // while they are typed, our windows show without taking the focus from
    // the receiver (the prompts never take it).
    core.SetOwnWindowFocused([] { return QApplication::activeWindow() != nullptr; });
    // The attribute is set for global delivery and cleared otherwise. The prompts are skipped
    // because clearing it would undo what the check window sets for itself in its constructor.
    core.SetDeliveryChosenHandler([own, prompts = std::vector<QWidget*>{m_prompt.get(), m_check.get()}](bool global) {
        for (QWidget* w : own)
            if (std::find(prompts.begin(), prompts.end(), w) == prompts.end())
                w->setAttribute(Qt::WA_ShowWithoutActivating, global);
    });

    // The core receives plain pointers to caption trees that belong to the windows, which is why
    // the destructor resets these entries.
    core.SetLocalisedWindow(Localisation::RaspGlaz, main->captions());
    core.SetLocalisedWindow(Localisation::FAbout, m_about->captions());
    core.SetLocalisedWindow(Localisation::ObrDebug, m_matrix->captions());
    core.SetLocalisedWindow(Localisation::FormLog, m_log->captions());
    core.SetLocalisedWindow(Localisation::FormPol, m_stripes->captions());
    core.SetLocalisedWindow(Localisation::FormSot, m_channels->captions());
    // The structures window's section has no lines: its title stays in every language.
    core.SetProcessPendingEvents([] { QCoreApplication::processEvents(); });

    // Comes last, so that whatever showing the window triggers finds the other windows, the
    // connections and the core's callbacks in place.
    main->showAtStart();
}

ProgramWindows::~ProgramWindows()
{
    // The windows go before the core: nothing may walk their captions or
    // reach the prompt after.
    m_core.SetPromptWindow(nullptr);
    // The handler holds plain pointers to the windows and would reach destroyed ones if it were
    // called later.
    m_core.SetDeliveryChosenHandler(nullptr);
    m_core.SetRecognitionCheckView(nullptr);
    // Clears every index from 0 to WindowCount - 1, not just those set in the constructor, so a
    // window registered there later needs no change here.
    for (int w = 0; w < Localisation::WindowCount; ++w)
        m_core.SetLocalisedWindow(static_cast<Localisation::Window>(w), nullptr);
}

} // namespace okulon
