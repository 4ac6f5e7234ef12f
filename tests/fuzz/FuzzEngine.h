// The engine as the program has it after start-up: the real parameter store
// with the default profile, the built-in English texts and a white screen.
// Kept for the whole run, so that every input meets the state the inputs
// before it left, as a user's session does.
#pragma once

#include "FuzzSupport.h"
#include "TestSupport.h"

#include "Capture.h"
#include "Configuration.h"
#include "Localisation.h"
#include "ParameterStore.h"
#include "Profiles.h"

namespace okulon::fuzz {

struct Engine {
    static constexpr int ScreenSide = 1000;

    Engine()
        : localisation(store, ScratchFolder())
        , profiles(store, localisation, ScratchPath(QStringLiteral("okulon")))
        , ctx(S, store)
    {
        ctx.Log = &log;
        ctx.Messages = &localisation;
        ctx.Screen = &screen;
        profiles.ResetSettingsToDefaults();
        localisation.ApplyLanguageText(BuiltinLanguageText(BuiltinLanguage::English));
        ctx.ProgramFolder = ScratchFolder().toStdString() + "/";
        screen.Screen().SetSize(ScreenSide, ScreenSide, White);
        ApplyConfiguration(ctx, "");
        CaptureFrame(ctx);
    }

    // Log lines are not looked at; they must not pile up over millions of runs.
    void ForgetLog() { log.Lines.clear(); }

    ParameterStore store;
    Localisation localisation;
    Profiles profiles;
    TrackerState S;
    test::RecordingLog log;
    ImageScreenSource screen;
    EngineContext ctx;
};

} // namespace okulon::fuzz
