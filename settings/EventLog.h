// The event log: one writer for the log window's lines and the log file.
#pragma once

#include "Ports.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <functional>

namespace okulon {

// "yyyymmdd-hhnnss.zzz: " for the given local time.
QString TimeStampPrefix(const QDateTime& when);

// The log file of a program: its path with a three-letter extension replaced
// by "log", or with ".log" appended when its name has no such extension.
QString LogFileNameFor(const QString& programPath);

class EventLog : public QObject, public IEventLog {
    Q_OBJECT

public:
    using Now = std::function<QDateTime()>;

    // The window lines kept: a program that runs for days writes without end,
    // and the log file keeps every line anyway. Enough for days of ordinary
    // use, few enough that the window appends in constant time and holds a
    // few megabytes at most.
    static constexpr qsizetype KeptWindowLines = 20000;

    // An empty programPath: no log file, the lines go to the window only.
    explicit EventLog(QString programPath, Now now = {}, QObject* parent = nullptr);

    // code: a window part (LogCode::WindowLine or StampedWindowLine) plus a
    // file part (LogCode::FileText, FileLine or FileStampedLine), either may be
    // absent. Other digits do nothing.
    void WriteLog(const std::string& text, int code) override;
    void writeLog(const QString& text, int code);

    // The newest window lines, at most KeptWindowLines of them.
    const QStringList& lines() const { return m_lines; }
    QString logFileName() const { return m_logFile; }
    // The last write to the log file failed (and that was told).
    bool fileFailing() const { return m_fileFailing; }

    // The window title: statistics of the lines, or "Event Log".
    QString title() const { return m_title; }
    bool showStatistics() const { return m_showStatistics; }
    void toggleStatistics(); // "Show Statistics in Caption"
    void updateTitle();

    void clear(); // "Clear Log": the title waits for the next write
    // "Save Log As...": the kept lines, one each, replacing the file. False when
    // it could not be written; the previous file then stays as it was.
    bool saveLines(const QString& fileName) const;

signals:
    void lineAdded(const QString& line);
    void cleared();
    void titleChanged(const QString& title);
    // The log file could not be written (a read-only folder, a full disk).
    // Sent once, and again only after a write has succeeded in between.
    void fileWriteFailed(const QString& text);

private:
    void addWindowLine(const QString& line);
    void appendToFile(const QByteArray& bytes);

    QString m_logFile;
    Now m_now;
    QStringList m_lines;
    // Since the last clear, including the lines no longer kept.
    qsizetype m_lineCount = 0;
    qsizetype m_lineBytes = 0;
    bool m_fileFailing = false;
    QString m_title;
    bool m_showStatistics = true;
};

} // namespace okulon
