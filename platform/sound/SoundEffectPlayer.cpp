#include "SoundEffectPlayer.h"

#include <QAudioDevice>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace okulon {

namespace {

// QSoundEffect plays uncompressed WAV files only. Looking at the header
// first tells a wrong file at once, with or without an audio output.
constexpr qint64 HeaderBytes = 4096;
constexpr quint16 PcmFormat = 1;
constexpr quint16 FloatFormat = 3;

quint32 Le32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return b[0] | (b[1] << 8) | (b[2] << 16) | (quint32(b[3]) << 24);
}

bool IsPcmWaveFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray h = f.read(HeaderBytes);
    if (h.size() < 12 || !h.startsWith("RIFF") || h.mid(8, 4) != "WAVE")
        return false;
    // The chunks after the RIFF header: the format chunk must be one of them.
    qsizetype at = 12;
    while (at + 8 <= h.size()) {
        const quint32 size = Le32(h.constData() + at + 4);
        if (h.mid(at, 4) == "fmt ") {
            if (size < 16 || at + 10 > h.size())
                return false;
            const auto* b = reinterpret_cast<const unsigned char*>(h.constData() + at + 8);
            const quint16 format = b[0] | (b[1] << 8);
            return format == PcmFormat || format == FloatFormat;
        }
        if (size > static_cast<quint32>(h.size()))
            return false;
        at += 8 + static_cast<qsizetype>(size) + (size & 1);
    }
    return false;
}

} // namespace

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
        logOnce(QStringLiteral("missing:") + file,
                "The sound file \"" + path + "\" is missing: the calibration goes on without its sound.");
        return;
    }
    if (!IsPcmWaveFile(file)) {
        logOnce(QStringLiteral("error:") + file,
                "The sound file \"" + path + "\" cannot be played (not a WAV file it can read): "
                "the calibration goes on without its sound.");
        return;
    }
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        logOnce(QStringLiteral("no output"), "No audio output was found: the calibration goes on without its sound.");
        return;
    }
    if (!m_effect || file != m_path) {
        // A new effect for a new file: a failed load leaves nothing behind.
        m_effect = std::make_unique<QSoundEffect>();
        connect(m_effect.get(), &QSoundEffect::statusChanged, this, &SoundEffectPlayer::statusChanged);
        m_path = file;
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
        logOnce(QStringLiteral("error:") + m_path,
                "The sound file \"" + m_path.toStdString()
                    + "\" cannot be played (not a WAV file it can read): the calibration goes on without its sound.");
    } else if (m_effect->status() == QSoundEffect::Ready && m_playWhenLoaded) {
        m_playWhenLoaded = false;
        m_effect->play();
    }
}

} // namespace okulon
