// What the fuzz targets share: a scratch folder for the readers that only take
// paths, the Qt application the Qt-based readers need, and the engine set up
// as the program has it after start-up.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace okulon::fuzz {

// Created once and kept until the process ends: libFuzzer never returns from
// its loop, so nothing here is torn down.
inline void StartQt(bool gui)
{
    static int argc = 1;
    static char name[] = "okulon-fuzz";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance())
        return;
    if (gui) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    } else {
        new QCoreApplication(argc, argv);
    }
}

// One temporary folder per process, removed at exit.
inline const QString& ScratchFolder()
{
    static QTemporaryDir* dir = new QTemporaryDir();
    static const QString path = dir->path();
    static const struct Remover {
        ~Remover() { delete dir; }
    } remover;
    return path;
}

inline QString ScratchPath(const QString& name)
{
    return ScratchFolder() + QLatin1Char('/') + name;
}

// Replaces the file with exactly these bytes.
inline void WriteFileBytes(const QString& path, const std::uint8_t* data, std::size_t size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
}

inline QByteArray Bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

} // namespace okulon::fuzz
