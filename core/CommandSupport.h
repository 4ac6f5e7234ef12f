// What every command of the application core shares: the mark of a command
// in progress, the refusal of a command that comes in during another, and
// the shape of their error lists. Only the core's own files include it.
#pragma once

#include "ApplicationCore.h"

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace okulon {

// Marks a command in progress for as long as it runs. When the outermost
// command ends, the Start/Stop presses that came in meanwhile are carried out.
class ApplicationCore::CommandScope {
public:
    explicit CommandScope(ApplicationCore& core)
        : core_(core)
    {
        ++core_.busyDepth_;
    }
    ~CommandScope() noexcept(false)
    {
        if (--core_.busyDepth_ == 0 && std::uncaught_exceptions() == 0)
            core_.RunQueuedStartStops();
    }
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

private:
    ApplicationCore& core_;
};

template <typename Command>
CommandErrors ApplicationCore::RunCommand(Command&& command)
{
    if (Busy())
        return {CommandBusy};
    CommandScope scope(*this);
    return command();
}

namespace command_support {

inline CommandErrors ErrorsOf(const std::optional<std::string>& error)
{
    return error ? CommandErrors{*error} : CommandErrors{};
}

inline std::string Quoted(const QString& text)
{
    return "\"" + text.toStdString() + "\"";
}

} // namespace command_support

} // namespace okulon
