// The calibration sound on Windows: PlaySound plays the WAV file without
// blocking; a new play cuts the one still sounding. A missing or unreadable
// file, or a system that cannot play it, plays nothing (never the system's
// default sound); each such problem is logged once.
#pragma once

#include "Ports.h"

#include <set>
#include <string>

namespace okulon {

class PlaySoundPlayer : public ISound {
public:
    // log may be null.
    explicit PlaySoundPlayer(IEventLog* log);
    ~PlaySoundPlayer() override;
    PlaySoundPlayer(const PlaySoundPlayer&) = delete;
    PlaySoundPlayer& operator=(const PlaySoundPlayer&) = delete;

    void Play(const std::string& path) override;

private:
    void LogOnce(const std::string& key, const std::string& text);

    IEventLog* m_log;
    std::set<std::string> m_logged;
};

} // namespace okulon
