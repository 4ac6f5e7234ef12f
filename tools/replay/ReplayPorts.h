// What stands for the machine in a replay: the event log on the tool's error
// stream, a virtual clock, a key sink that records, and the stored screen.
#pragma once

#include "ImageScreenSource.h"
#include "ManualClock.h"
#include "Ports.h"
#include "RecordingKeySink.h"

#include <ostream>

namespace okulon::replay {

// Event-log lines go to the tool's error stream, without time stamps so that
// runs can be compared.
class StreamLog : public IEventLog {
public:
    explicit StreamLog(std::ostream& out)
        : m_out(out)
    {
    }
    void WriteLog(const std::string& text, int code) override
    {
        const int window = code / 10;
        const int file = code % 10;
        if (window == 1 || window == 2 || (file >= 1 && file <= 3))
            m_out << "log: " << text << "\n";
    }

private:
    std::ostream& m_out;
};

// Keys typed into the system's input (Delivery=global), recorded with the
// ones sent to a window: a frame's line lists both alike.
class RecordingInjector : public IKeyInjector {
public:
    explicit RecordingInjector(RecordingKeySink& keys)
        : m_keys(keys)
    {
    }
    void InjectKey(std::int32_t vk, bool down) override
    {
        m_keys.Keys.push_back({down ? 256 : 257, vk, false, true});
    }

private:
    RecordingKeySink& m_keys;
};

struct ReplayPorts {
    explicit ReplayPorts(std::ostream& logStream)
        : log(logStream)
    {
    }
    StreamLog log;
    ManualClock clock;
    RecordingKeySink keys;
    RecordingInjector injector{keys};
    ImageScreenSource screen;
};

} // namespace okulon::replay
