/*
 * Fills in the demo's profile and plays a timed list of steps against the core and the viewer.
 * Start launches the receiver process; its ready line, a process error, its end or a timeout leads
 * to beginScript, which lets just the first of them through. From there m_timer drives runNext,
 * one step a shot, and the last step hands over to blink, which keeps itself going on
 * m_blinkTimer. Everything runs on the event loop, so a step must return quickly.
 */
#include "DemoDirector.h"

#include "ApplicationCore.h"
#include "AtomicFile.h"
#include "DemoReceiver.h"
#include "DemoViewer.h"
#include "ParameterIds.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cstdio>

namespace okulon {

namespace {

// The bundled demo profile's target area (parameters 25 and 26) lies over
// the eye when its top-left corner is here in the eye picture.
constexpr int TargetLeftInPicture = 170;
constexpr int TargetTopInPicture = 75;
// The eye's centre in the video picture (the target area's own pixels).
constexpr int EyeInVideoX = 70;
constexpr int EyeInVideoY = 80;
// The cells that take the open-eye sample (a key-up row) and the closed-eye
// sample (a key-down row) in the bundled profile's key table.
constexpr int OpenEyeCell = 1;
constexpr int ClosedEyeCell = 5;

// Replaces the whole line of parameter n. The line start and the "=" around the number keep n = 2
// from matching ParameterItem25. A number without a line in the profile changes nothing: no line
// is added.
QByteArray WithParameter(QByteArray profile, int n, const QByteArray& value)
{
    const QRegularExpression line(QStringLiteral("^ParameterItem%1=.*$").arg(n),
                                  QRegularExpression::MultilineOption);
    QString text = QString::fromUtf8(profile);
    text.replace(line, QStringLiteral("ParameterItem%1=%2").arg(n).arg(QString::fromUtf8(value)));
    return text.toUtf8();
}

} // namespace

QString DemoFolder()
{
    // Qt returns an empty path when it finds no writable location; without the fallback the demo
    // folder would be "/demo" at the file system's root.
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.okulon");
    return base + QStringLiteral("/demo");
}

QString WriteDemoProfile(const QString& folder, QPoint pictureOrigin, const QString& receiverTitle)
{
    QFile bundled(QStringLiteral(":/demo/okulon.ini"));
    if (!bundled.open(QIODevice::ReadOnly))
        return QStringLiteral("the bundled demo profile is missing");
    QByteArray profile = bundled.readAll();
    // With the picture's corner at screen position (360, 68) the target area goes to 360 + 170 =
    // 530 and 68 + 75 = 143. The origin must be read after the viewer has been placed, since a
    // later move is not followed.
    profile = WithParameter(profile, ParamNumber(Param::TargetLeft), QByteArray::number(pictureOrigin.x() + TargetLeftInPicture));
    profile = WithParameter(profile, ParamNumber(Param::TargetTop), QByteArray::number(pictureOrigin.y() + TargetTopInPicture));
    // Keys go to the window with this title, so it has to equal the one the receiver is started
    // with.
    profile = WithParameter(profile, ParamNumber(Param::ReceivingProgram), receiverTitle.toUtf8());
    // The settings window would cover the viewer; F3 shows it.
    profile = WithParameter(profile, ParamNumber(Param::ShowSettingsWindow), "0");
    // mkpath also succeeds when the folder exists, so later demo runs pass here and replace the
    // profile with one for the viewer's new position.
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot create the folder %1").arg(folder);
    const QString file = QDir(folder).filePath(QStringLiteral("okulon.ini"));
    if (!WriteFileAtomically(file, profile))
        return QStringLiteral("cannot write %1").arg(file);
    return {};
}

DemoDirector::DemoDirector(ApplicationCore& core, DemoViewer& viewer, QObject* parent)
    : QObject(parent)
    , m_core(core)
    , m_viewer(viewer)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &DemoDirector::runNext);
    m_receiver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&m_receiver, &QProcess::readyReadStandardOutput, this, &DemoDirector::receiverOutput);
    // A receiver that cannot start or ends early does not hold the demo up.
    connect(&m_receiver, &QProcess::errorOccurred, this, &DemoDirector::beginScript);
    // A receiver that ends after the script began changes nothing, because beginScript returns at
    // once then.
    connect(&m_receiver, &QProcess::finished, this, &DemoDirector::beginScript);
    m_readyTimeout.setSingleShot(true);
    connect(&m_readyTimeout, &QTimer::timeout, this, &DemoDirector::beginScript);

    auto say = [this](const char* text) { m_viewer.SetStatus(QString::fromUtf8(text)); };
    // Each delay counts from the end of the step before, the first from beginScript. The steps
    // thus fall at about 1000, 2000, 2600, 3400, 4400, 5000, 5800 and 7800 ms.
    m_steps = {
        {1000,
         [this, say] {
             say("Start (F2): Okulon copies the picture under its frame.");
             // Recognition may be running already, and StartStop is wanted here only to start it.
             if (!m_core.Recognising())
                 m_core.StartStop();
         }},
        {1000, [this, say] {
             say("Eye open: right click on the eye in the video picture...");
             m_core.PressOnVideo(MouseButton::Right, EyeInVideoX, EyeInVideoY);
         }},
        {600, [this, say] {
             say("...and a click on cell 1 of the matrix: the open-eye sample.");
             takeSample(OpenEyeCell);
         }},
        {800, [this, say] {
             say("Eye closed: the same for cell 5, the closed-eye sample.");
             // The eye is shut a full second before the next press, so that the closed picture is
             // on the screen well before its sample is asked for.
             m_viewer.SetEyeClosed(true);
         }},
        {1000, [this] { m_core.PressOnVideo(MouseButton::Right, EyeInVideoX, EyeInVideoY); }},
        {600, [this] { takeSample(ClosedEyeCell); }},
        {800, [this, say] {
             say("Closing the eye presses Space, opening releases it. F10 ends.");
             // The eye is left open, so the first blink, 2000 ms later, closes it.
             m_viewer.SetEyeClosed(false);
         }},
        {OpenMs, [this] { blink(); }},
    };
    m_blinkTimer.setSingleShot(true);
    connect(&m_blinkTimer, &QTimer::timeout, this, &DemoDirector::blink);
}

DemoDirector::~DemoDirector()
{
    // Cut off first: ending the process emits finished, which would start the script on an object
    // that is being destroyed.
    m_receiver.disconnect(this);
    if (m_receiver.state() != QProcess::NotRunning) {
        m_receiver.terminate();
        if (!m_receiver.waitForFinished(1000))
            m_receiver.kill();
    }
}

void DemoDirector::Start(const QString& program, const QStringList& receiverArguments)
{
    // The state is reset and the timeout armed before the process starts, because a failed start
    // can be reported from within start() and lead straight to beginScript.
    m_scriptStarted = false;
    m_receiverOutput.clear();
    m_readyTimeout.start(ReceiverReadyTimeoutMs);
    m_receiver.start(program, receiverArguments);
}

void DemoDirector::beginScript()
{
    if (m_scriptStarted)
        return;
    m_scriptStarted = true;
    m_readyTimeout.stop();
    // The collected text has served its purpose; receiverOutput adds nothing more once the flag is
    // set.
    m_receiverOutput.clear();
    m_next = 0;
    m_timer.start(m_steps.front().afterMs);
}

void DemoDirector::receiverOutput()
{
    const QByteArray out = m_receiver.readAllStandardOutput();
    std::fwrite(out.constData(), 1, static_cast<std::size_t>(out.size()), stdout);
    std::fflush(stdout);
    if (m_scriptStarted)
        return;
    // Output arrives in arbitrary pieces, such as "receiver re" and then "ady", so the ready line
    // is sought in all text so far and not in the latest piece.
    m_receiverOutput += out;
    if (m_receiverOutput.contains(DemoReceiver::ReadyLine))
        beginScript();
}

void DemoDirector::runNext()
{
    if (m_next >= m_steps.size())
        return;
    const Step step = m_steps[m_next++];
    step.run();
    // Armed after the step has returned, so a slow step delays the later ones instead of
    // overlapping them. After the last step the timer stays idle.
    if (m_next < m_steps.size())
        m_timer.start(m_steps[m_next].afterMs);
}

void DemoDirector::takeSample(int cell)
{
    m_core.ArmCell(cell);
}

void DemoDirector::blink()
{
    // The viewer holds the only record of the eye's state. The pause is chosen by the new state,
    // 1200 ms closed or 2000 ms open, which makes a cycle of 3200 ms; a repeating timer could not
    // alternate the two.
    m_viewer.SetEyeClosed(!m_viewer.EyeClosed());
    m_blinkTimer.start(m_viewer.EyeClosed() ? ClosedMs : OpenMs);
}

} // namespace okulon
