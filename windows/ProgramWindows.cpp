#include "ProgramWindows.h"

#include "ApplicationCore.h"
#include "CaptionTree.h"
#include "About.h"
#include "FormLog.h"
#include "FormP.h"
#include "FormPAK.h"
#include "FormPol.h"
#include "FormSco9.h"
#include "FormSettings.h"
#include "FormSot.h"
#include "ObrDebug.h"
#include "RaspGlaz.h"
#include "ViewSignals.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace okulon {

ProgramWindows::ProgramWindows(ApplicationCore& core, ViewSignals& views, IDialogs& dialogs)
    : m_core(core)
{
    m_formP = std::make_unique<TFormP>(core, dialogs);
    m_about = std::make_unique<TfAbout>(core.ProfileFiles());
    m_matrix = std::make_unique<TObr_debug>(core, views);
    m_stripes = std::make_unique<TForm_Pol>(core, views);
    m_log = std::make_unique<TFormLog>(*core.ProgramLog(), core.ProfileFiles(), dialogs);
    m_channels = std::make_unique<TForm_sot>(core, views);
    m_structures = std::make_unique<TForm_Sco9>(core, views);
    m_prompt = std::make_unique<TForm_PAK>();
    m_prompt->setTargetArea([&core] {
        const TrackerState& s = core.State();
        return QRect(s.CaptureOrigin.X, s.CaptureOrigin.Y, s.TargetWidth, s.TargetHeight);
    });
    core.SetPromptWindow(m_prompt.get());
    m_main = std::make_unique<TRaspGlaz>(core, views, dialogs);
    m_settings = std::make_unique<TFormSettings>(core, dialogs);

    SecondaryWindows windows;
    windows.FormP = m_formP.get();
    windows.fAbout = m_about.get();
    windows.Obr_debug = m_matrix.get();
    windows.FormLog = m_log.get();
    windows.Form_Pol = m_stripes.get();
    windows.Form_sot = m_channels.get();
    windows.Form_Sco9 = m_structures.get();
    windows.FormSettings = m_settings.get();
    m_main->setSecondaryWindows(windows);

    TFormP* frame = m_formP.get();
    TRaspGlaz* main = m_main.get();
    views.setCaptureFramePositionQuery([frame] { return frame->framePosition(); });
    QObject::connect(&views, &ViewSignals::captureFramePlacementRequested, frame, &TFormP::placeFrame);
    QObject::connect(&views, &ViewSignals::captureFrameSizeRequested, frame, &TFormP::sizeFrame);
    QObject::connect(&views, &ViewSignals::captureFrameVisibilityRequested, frame, [frame, main](bool visible) {
        if (!main->closing())
            frame->setVisible(visible);
    });
    QObject::connect(frame, &TFormP::closeRequested, main, &QWidget::close);
    // Closing a window runs its menu toggle, which leaves everything as it is
    // while the main window is hidden (the program is closing).
    QObject::connect(m_settings.get(), &TFormSettings::closedByUser, main,
                     [main] { main->secondaryWindowClosed(main->miShowSettingsForm); });
    QObject::connect(m_log.get(), &TFormLog::closeRequested, main,
                     [main] { main->secondaryWindowClosed(main->m_log); });
    QObject::connect(m_matrix.get(), &TObr_debug::closeRequested, main,
                     [main] { main->secondaryWindowClosed(main->m_MatrixObr); });
    QObject::connect(m_stripes.get(), &TForm_Pol::closeRequested, main,
                     [main] { main->secondaryWindowClosed(main->m_poloski); });
    QObject::connect(m_channels.get(), &TForm_sot::closeRequested, main,
                     [main] { main->secondaryWindowClosed(main->m_debugcolor); });
    QObject::connect(m_structures.get(), &TForm_Sco9::closeRequested, main,
                     [main] { main->secondaryWindowClosed(main->m_sco9); });
    QObject::connect(m_log.get(), &TFormLog::shown, main, [&core, main] {
        if (main->isVisible())
            core.ParameterGrid().SetParamInt(Param::ShowEventLog, 1);
    });

    // Keys never go to one of our own windows, whatever parameter 101 says.
    const std::vector<QWidget*> own{m_formP.get(),    m_about.get(),    m_matrix.get(),
                                   m_stripes.get(),  m_log.get(),      m_channels.get(),
                                   m_structures.get(), m_prompt.get(), m_main.get(),
                                   m_settings.get()};
    core.SetOwnWindowCaptions([own](const std::string& caption) {
        const QString title = QString::fromStdString(caption);
        return std::any_of(own.begin(), own.end(), [&](const QWidget* w) { return w->windowTitle() == title; });
    });

    Localisation& languages = core.Languages();
    languages.setLocalisedWindow(Localisation::RaspGlaz, main->captions());
    languages.setLocalisedWindow(Localisation::FAbout, m_about->captions());
    languages.setLocalisedWindow(Localisation::ObrDebug, m_matrix->captions());
    languages.setLocalisedWindow(Localisation::FormLog, m_log->captions());
    languages.setLocalisedWindow(Localisation::FormPol, m_stripes->captions());
    languages.setLocalisedWindow(Localisation::FormSot, m_channels->captions());
    // The structures window's section has no lines: its title stays in every language.
    languages.setProcessPendingEvents([] { QCoreApplication::processEvents(); });

    main->FormCreate();
}

ProgramWindows::~ProgramWindows()
{
    // The windows go before the core: nothing may walk their captions or
    // reach the prompt after.
    m_core.SetPromptWindow(nullptr);
    for (int w = 0; w < Localisation::WindowCount; ++w)
        m_core.Languages().setLocalisedWindow(static_cast<Localisation::Window>(w), nullptr);
}

} // namespace okulon
