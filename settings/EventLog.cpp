/*
 * Sends each event to a window list, a log file or both, as the digits of its code say. writeLog
 * serves the window first and the file second, so a notice about a failing file follows the line
 * that ran into it. The file is opened anew for every write, and m_fileFailing remembers between
 * writes whether the user has been told.
 */
#include "EventLog.h"

#include "AtomicFile.h"
#include "MessageIds.h"
#include "TextLines.h"

#include <QFile>

namespace okulon {

QString TimeStampPrefix(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyyMMdd-HHmmss.zzz")) + QStringLiteral(": ");
}

QString LogFileNameFor(const QString& programPath)
{
    // "okulon.exe" gives "okulon.log"; a program without such an extension,
    // as programs are named on Linux, gets one: "okulon" gives "okulon.log".
    const qsizetype nameStart = programPath.lastIndexOf(QLatin1Char('/')) + 1;
    // The dot must lie in the name itself: "/opt/a.b/x" has one at index 6, four from the end, but
    // its name starts at 9, so ".log" is appended. The same test keeps a negative index from at()
    // when the path is shorter than four characters.
    const qsizetype dot = programPath.size() - 4;
    if (dot >= nameStart && programPath.at(dot) == QLatin1Char('.'))
        return programPath.left(programPath.size() - 3) + QStringLiteral("log");
    return programPath + QStringLiteral(".log");
}

EventLog::EventLog(QString programPath, Now now, QObject* parent)
    : QObject(parent)
    , m_logFile(programPath.isEmpty() ? QString() : LogFileNameFor(programPath))
    , m_now(now ? std::move(now) : Now([] { return QDateTime::currentDateTime(); }))
    , m_title(QStringLiteral("Event Log"))
{
}

void EventLog::WriteLog(const std::string& text, int code)
{
    writeLog(QString::fromStdString(text), code);
}

void EventLog::writeLog(const QString& text, int code)
{
    // Code 23, for example, splits into 20 for the window and 3 for the file.
    const int window = code / 10 * 10;
    const int file = code % 10;
    if (window == LogCode::WindowLine || window == LogCode::StampedWindowLine)
        addWindowLine(window == LogCode::StampedWindowLine ? TimeStampPrefix(m_now()) + text : text);
    // m_now is asked separately for window and file, so the two stamps of one event may differ
    // slightly.
    switch (file) {
    case LogCode::FileText:
        appendToFile(text.toUtf8());
        break;
    case LogCode::FileLine:
        appendToFile(text.toUtf8() + "\r\n");
        break;
    case LogCode::FileStampedLine:
        appendToFile((TimeStampPrefix(m_now()) + text).toUtf8() + "\r\n");
        break;
    default:
        break;
    }
}

void EventLog::addWindowLine(const QString& line)
{
    m_lines.append(line);
    // One line comes in per call, so dropping one is enough to keep the limit.
    if (m_lines.size() > KeptWindowLines)
        m_lines.removeFirst();
    ++m_lineCount;
    m_lineBytes += line.toUtf8().size();
    emit lineAdded(line);
    updateTitle();
}

void EventLog::appendToFile(const QByteArray& bytes)
{
    if (m_logFile.isEmpty())
        return;
    // Unbuffered, so that a full disk shows in the write itself.
    QFile f(m_logFile);
    const bool written = f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)
        && f.write(bytes) == bytes.size();
    if (written) {
        m_fileFailing = false;
        return;
    }
    // The program goes on without its file; the user hears of it once, not
    // with every line, and again only after the file worked in between.
    if (m_fileFailing)
        return;
    // Set before the notice goes out, so that a slot which logs in response does not raise a
    // second one.
    m_fileFailing = true;
    const QString text = QStringLiteral("The log file %1 cannot be written (%2). Events are shown in the log "
                                        "window only until it can be written again.")
                             .arg(m_logFile, f.errorString());
    // Goes straight to the window list; through writeLog it could come back to the failing file.
    addWindowLine(TimeStampPrefix(m_now()) + text);
    emit fileWriteFailed(text);
}

void EventLog::updateTitle()
{
    m_title = m_showStatistics
        ? QStringLiteral("Count of Lines = %1, count of Bytes = %2.").arg(m_lineCount).arg(m_lineBytes)
        : QStringLiteral("Event Log");
    emit titleChanged(m_title);
}

void EventLog::toggleStatistics()
{
    m_showStatistics = !m_showStatistics;
    updateTitle();
}

void EventLog::clear()
{
    m_lines.clear();
    m_lineCount = 0;
    m_lineBytes = 0;
    emit cleared();
}

bool EventLog::saveLines(const QString& fileName) const
{
    return WriteFileAtomically(fileName, JoinLinesCrLf(m_lines));
}

} // namespace okulon
