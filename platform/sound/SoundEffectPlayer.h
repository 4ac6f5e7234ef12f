// The calibration sound through Qt Multimedia's QSoundEffect: a short WAV
// file played without blocking; a new play cuts the one still sounding. A
// missing or unreadable file, or a machine without an audio output, plays
// nothing; each such problem is logged once, and nothing waits for the sound.
#pragma once

#include "Ports.h"

#include <QObject>
#include <QString>

#include <memory>
#include <set>

class QSoundEffect;

namespace okulon {

class SoundEffectPlayer : public QObject, public ISound {
    Q_OBJECT

public:
    // log may be null.
    explicit SoundEffectPlayer(IEventLog* log, QObject* parent = nullptr);
    ~SoundEffectPlayer() override;

    void Play(const std::string& path) override;

private:
    void logOnce(const QString& key, const std::string& text);
    void statusChanged();

    IEventLog* m_log;
    std::unique_ptr<QSoundEffect> m_effect;
    QString m_path;
    bool m_playWhenLoaded = false;
    std::set<QString> m_logged;
};

} // namespace okulon
