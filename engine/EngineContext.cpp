/*
 * Gives engine code one place to reach optional ports: an unset view, message or log port yields a
 * do-nothing observer, an empty string or no action.
 */
#include "EngineContext.h"

#include <filesystem>
#include <system_error>

namespace okulon {

IViews& EngineContext::View()
{
    static IViews none; // every method of the observer does nothing by default
    return Views ? *Views : none;
}

bool EngineContext::Exists(const std::string& path)
{
    if (FileExists)
        return FileExists(path);
    // With an error code, a failed lookup yields false instead of throwing.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

std::string EngineContext::Message(Msg m) const
{
    return Messages ? Messages->GetMessageText(m) : std::string();
}

void EngineContext::LogMessage(Msg m, const std::string& suffix)
{
    if (Log)
        Log->WriteLog(Message(m) + suffix, LogCode::Event);
}

void EngineContext::LogEvent(const std::string& text)
{
    if (Log)
        Log->WriteLog(text, LogCode::Event);
}

} // namespace okulon
