#include "ProgramWindows.h"

#include "ApplicationCore.h"
#include "FormP.h"
#include "RaspGlaz.h"
#include "ViewSignals.h"

#include <QCoreApplication>

namespace okulon {

ProgramWindows::ProgramWindows(ApplicationCore& core, ViewSignals& views, IDialogs& dialogs)
    : m_core(core)
{
    m_formP = std::make_unique<TFormP>(core, dialogs);
    m_main = std::make_unique<TRaspGlaz>(core, views, dialogs);

    SecondaryWindows windows;
    windows.FormP = m_formP.get();
    m_main->setSecondaryWindows(windows);

    TFormP* frame = m_formP.get();
    TRaspGlaz* main = m_main.get();
    views.setCaptureFramePositionQuery([frame] { return frame->pos(); });
    QObject::connect(&views, &ViewSignals::captureFramePlacementRequested, frame, &TFormP::placeFrame);
    QObject::connect(&views, &ViewSignals::captureFrameSizeRequested, frame, &TFormP::sizeFrame);
    QObject::connect(&views, &ViewSignals::captureFrameVisibilityRequested, frame, [frame, main](bool visible) {
        if (!main->closing())
            frame->setVisible(visible);
    });
    QObject::connect(frame, &TFormP::closeRequested, main, &QWidget::close);

    Localisation& languages = core.Languages();
    languages.setLocalisedWindow(Localisation::RaspGlaz, main->captions());
    languages.setProcessPendingEvents([] { QCoreApplication::processEvents(); });

    main->FormCreate();
}

ProgramWindows::~ProgramWindows()
{
    // The windows go before the core: nothing may walk their captions after.
    for (int w = 0; w < Localisation::WindowCount; ++w)
        m_core.Languages().setLocalisedWindow(static_cast<Localisation::Window>(w), nullptr);
}

} // namespace okulon
