/*
 * Checks the file and the audio output in turn, then hands the file to a QSoundEffect that loads
 * it in its own time. The first play of a file therefore starts from the status signal, while a
 * later play of the same file starts at once. Play and statusChanged share the effect, its path
 * and the flag for a play still owed.
 */
#include "SoundEffectPlayer.h"
#include "SoundFiles.h"
#include "SoundOutput.h"

#include <QAudioDevice>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace okulon {

SoundEffectPlayer::SoundEffectPlayer(IEventLog* log, QObject* parent)
    : QObject(parent)
    , m_log(log)
{
}

SoundEffectPlayer::~SoundEffectPlayer() = default;

void SoundEffectPlayer::logOnce(const QString& key, const std::string& text)
{
    if (!m_logged.insert(key).second)
        return;
    if (m_log)
        m_log->WriteLog(text, LogCode::Event);
}

void SoundEffectPlayer::Play(const std::string& path)
{
    const QString file = QString::fromStdString(path);
    if (!QFileInfo(file).isFile()) {
        logOnce(QStringLiteral("missing:") + file, SoundFileMissingText(path));
        return;
    }
    if (!IsPcmWaveFile(path)) {
        // The same key as for a failed load in statusChanged, so a file that fails in both ways
        // gives one line.
        logOnce(QStringLiteral("error:") + file, SoundFileUnplayableText(path));
        return;
    }
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        logOnce(QStringLiteral("no output"), NoAudioOutputText());
        return;
    }
    if (!m_effect || file != m_path) {
        // A new effect for a new file: a failed load leaves nothing behind.
        m_effect = std::make_unique<QSoundEffect>();
        connect(m_effect.get(), &QSoundEffect::statusChanged, this, &SoundEffectPlayer::statusChanged);
        m_path = file;
        // Set before setSource: a status signal may arrive during that call, and Ready plays
        // nothing while the flag is false.
        m_playWhenLoaded = true;
        m_effect->setSource(QUrl::fromLocalFile(file));
        return; // it plays when it has been loaded
    }
    switch (m_effect->status()) {
    case QSoundEffect::Ready:
        m_effect->stop(); // a new play cuts the previous one
        m_effect->play();
        break;
    case QSoundEffect::Loading:
    case QSoundEffect::Null:
        // Any number of plays asked for while loading end in one play, since this is a flag and
        // not a count.
        m_playWhenLoaded = true;
        break;
    case QSoundEffect::Error:
        break; // logged when it failed
    }
}

void SoundEffectPlayer::statusChanged()
{
    if (!m_effect)
        return;
    if (m_effect->status() == QSoundEffect::Error) {
        m_playWhenLoaded = false;
        logOnce(QStringLiteral("error:") + m_path, SoundFileUnplayableText(m_path.toStdString()));
    } else if (m_effect->status() == QSoundEffect::Ready && m_playWhenLoaded) {
        // Cleared first, so that a later change to Ready does not repeat the sound.
        m_playWhenLoaded = false;
        m_effect->play();
    }
}

std::unique_ptr<ISound> OpenSoundOutput(IEventLog* log)
{
    return std::make_unique<SoundEffectPlayer>(log);
}

} // namespace okulon
