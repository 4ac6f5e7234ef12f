/*
 * Starts a sound with PlaySoundW once the file, its header and the presence of an output device
 * have been checked in that order. It holds no handle to the sound: PlaySoundW plays one at a time
 * for the process, so the destructor's call needs none to stop it.
 */
#include "PlaySoundPlayer.h"

#include "MessageIds.h"
#include "SoundFiles.h"
#include "SoundOutput.h"
#include "Win32Text.h"

#include <windows.h>
#include <mmsystem.h>

#include <system_error>

namespace okulon {

PlaySoundPlayer::PlaySoundPlayer(IEventLog* log) : m_log(log) { }

PlaySoundPlayer::~PlaySoundPlayer()
{
    PlaySoundW(nullptr, nullptr, 0); // stops a sound still playing
}

void PlaySoundPlayer::LogOnce(const std::string& key, const std::string& text)
{
    if (!m_logged.insert(key).second)
        return;
    if (m_log)
        m_log->WriteLog(text, LogCode::Event);
}

void PlaySoundPlayer::Play(const std::string& path)
{
    std::error_code error;
    // With the error code a failed look-up counts as a missing file instead of throwing.
    if (!std::filesystem::is_regular_file(PathFromUtf8(path), error)) {
        LogOnce("missing:" + path, SoundFileMissingText(path));
        return;
    }
    if (!IsPcmWaveFile(path)) {
        LogOnce("error:" + path, SoundFileUnplayableText(path));
        return;
    }
    if (waveOutGetNumDevs() == 0) {
        LogOnce("no output", NoAudioOutputText());
        return;
    }
    const std::wstring file = Utf8ToWide(path);
    // A refusal here shares its key with the header check.
    if (!PlaySoundW(file.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT))
        LogOnce("error:" + path, SoundFileUnplayableText(path));
}

std::unique_ptr<ISound> OpenSoundOutput(IEventLog* log)
{
    return std::make_unique<PlaySoundPlayer>(log);
}

} // namespace okulon
