// The application core's commands on the output guards and the pause.
#include "ApplicationCore.h"

#include "CommandSupport.h"

#include "OutputGuardSettings.h"
#include "VirtualKeyNames.h"

namespace okulon {

using namespace command_support;

// A refused value ends the command before the pause key is touched, so the key claimed earlier
// stays in force.
CommandErrors ApplicationCore::SetOutputGuard(const QString& key, const QString& value)
{
    return RunCommand([&]() -> CommandErrors {
        if (auto refused = okulon::SetOutputGuard(state_.Guards, key, value))
            return {refused->toStdString()};
        // A key set again is claimed again: another program may have let it go.
        if (key == QLatin1String("PauseKey"))
            ClaimPauseKey(PauseKeyClaim::Again);
        return {};
    });
}

// Does not go through RunCommand, so the output can be paused even while a command is in progress.
void ApplicationCore::SetOutputPaused(bool paused, const std::string& how)
{
    okulon::SetOutputPaused(ctx_, paused, how);
}

void ApplicationCore::ClaimPauseKey(PauseKeyClaim claim)
{
    const std::string name = state_.Guards.PauseKey;
    // The name tried last is skipped even if its claim failed, which keeps the same message from
    // being logged at each call.
    if (claim == PauseKeyClaim::IfNew && name == pauseKeyTried_)
        return;
    pauseKeyTried_ = name;
    // The old key is let go before the new name is looked at, so an empty or unknown name leaves
    // no pause key claimed.
    if (hotKeys_)
        hotKeys_->Release();
    if (name.empty())
        return;
    const std::string fallback = "; the output can still be paused from the main window's menu";
    const int code = VirtualKeyFromName(name);
    if (code == 0) {
        ctx_.LogEvent("The pause key " + Quoted(QString::fromStdString(name)) + " names no key" + fallback);
        return;
    }
    if (!hotKeys_) {
        ctx_.LogEvent("The pause key " + name + " cannot be used here: this desktop offers no keys to all programs"
                      + fallback);
        return;
    }
    // Claim answers with the reason for a refusal; an empty text means that the key is ours.
    const std::string refused = hotKeys_->Claim(code, [this] { ToggleOutputPause("the pause key"); });
    if (!refused.empty())
        ctx_.LogEvent("The pause key " + name + " cannot be used: " + refused + fallback);
    else
        ctx_.LogEvent("The pause key " + name + " pauses and resumes the output");
}

} // namespace okulon
