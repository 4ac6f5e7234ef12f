// What every sound output checks of a sound file before it plays it, and the
// words it uses to tell the user why a file stays silent.
#pragma once

#include <filesystem>
#include <string>

namespace okulon {

// A path given in UTF-8, as the program keeps its texts.
std::filesystem::path PathFromUtf8(const std::string& path);

// True when path names a WAV file of uncompressed samples (PCM or float),
// the only kind the sound outputs play. Looking at the header first tells a
// wrong file at once, with or without an audio output.
bool IsPcmWaveFile(const std::string& path);

std::string SoundFileMissingText(const std::string& path);
std::string SoundFileUnplayableText(const std::string& path);
std::string NoAudioOutputText();

} // namespace okulon
