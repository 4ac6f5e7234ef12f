#include "EventLogWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFont>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPlainTextEdit>
#include <QShowEvent>

namespace okulon {

namespace {

const char* const SaveDialogTitle = "Save Log to File";
const char* const SaveDialogFilter = "TXT Files (*.txt)|*.txt|All Files (*.*)|*.*";
const char* const SaveDialogSuffix = "TXT";
const char* const WindowFontFamily = "Tahoma";

} // namespace

EventLogWindow::EventLogWindow(EventLog& log, IWindowPlaces& places, IDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent)
    , m_log(log)
    , m_places(places)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("FormLog"));
    // Closing the log only hides it; it must never end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(QFont(QString::fromLatin1(WindowFontFamily), FontPointSize));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    setPalette(white);
    // The corner is the frame's, as stored places are: the title bar stays on the screen.
    move(DefaultLeftPx, DefaultTopPx);
    resize(DefaultWidthPx, DefaultHeightPx);

    createControls();
    createCaptions();

    // The view keeps what the log keeps: its newest lines.
    mLog->setMaximumBlockCount(static_cast<int>(EventLog::KeptWindowLines));
    for (const QString& line : m_log.lines())
        mLog->appendPlainText(line);
    setWindowTitle(m_log.title());
    // The lines arrive one at a time, also while the window is hidden, so the
    // view only ever appends; it never redraws the whole log.
    connect(&m_log, &EventLog::lineAdded, mLog, &QPlainTextEdit::appendPlainText);
    connect(&m_log, &EventLog::cleared, mLog, &QPlainTextEdit::clear);
    connect(&m_log, &EventLog::titleChanged, this, &QWidget::setWindowTitle);
    // A box, once for each time the log file stops working. Queued: the
    // failing write may come from the middle of a frame.
    connect(&m_log, &EventLog::fileWriteFailed, this,
            [this](const QString& text) { m_dialogs.showError(this, text); }, Qt::QueuedConnection);

    m_places.attachWindow(Profiles::FormLog, &m_geometry);
}

EventLogWindow::~EventLogWindow()
{
    m_places.detachWindow(Profiles::FormLog, &m_geometry, true);
}

void EventLogWindow::createControls()
{
    mLog = new QPlainTextEdit(this);
    mLog->setObjectName(QStringLiteral("mLog"));
    mLog->setReadOnly(true);
    mLog->setUndoRedoEnabled(false);
    mLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    mLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setCentralWidget(mLog);

    mLogM = menuBar()->addMenu(QStringLiteral("Log"));
    mLogM->setObjectName(QStringLiteral("mLogM"));
    mClearLog = mLogM->addAction(QStringLiteral("Clear Log"), this, &EventLogWindow::clearLog);
    mClearLog->setObjectName(QStringLiteral("mClearLog"));
    mSaveLog = mLogM->addAction(QStringLiteral("Save Log As..."), this, &EventLogWindow::saveLogAs);
    mSaveLog->setObjectName(QStringLiteral("mSaveLog"));
    mClose = mLogM->addAction(QStringLiteral("Close Log Form"), this, &EventLogWindow::closeFromMenu);
    mClose->setObjectName(QStringLiteral("mClose"));

    mSettings = menuBar()->addMenu(QStringLiteral("Settings"));
    mSettings->setObjectName(QStringLiteral("mSettings"));
    mShowStatInfo = mSettings->addAction(QStringLiteral("Show Statistics in Caption"));
    mShowStatInfo->setObjectName(QStringLiteral("mShowStatInfo"));
    mShowStatInfo->setCheckable(true);
    mShowStatInfo->setChecked(m_log.showStatistics());
    connect(mShowStatInfo, &QAction::triggered, this, &EventLogWindow::toggleStatistics);
}

void EventLogWindow::createCaptions()
{
    m_captions = CaptionNode::ForWindow(this);
    // The language texts give a line between the title and the menu.
    m_captions->addText(QString());
    CaptionNode& logMenu = m_captions->addMenu(mLogM);
    logMenu.addAction(mClearLog);
    logMenu.addAction(mSaveLog);
    logMenu.addAction(mClose);
    m_captions->addMenu(mSettings).addAction(mShowStatInfo);
    while (CaptionCount(*m_captions) < CaptionLines)
        m_captions->addText(QString());
}

void EventLogWindow::clearLog()
{
    m_log.clear();
}

void EventLogWindow::saveLogAs()
{
    FileDialogRequest request;
    request.title = QString::fromLatin1(SaveDialogTitle);
    request.filter = QString::fromLatin1(SaveDialogFilter);
    request.defaultSuffix = QString::fromLatin1(SaveDialogSuffix);
    request.confirmOverwrite = true;
    const std::optional<QString> file = m_dialogs.saveFile(this, request);
    if (!file)
        return;
    if (!m_log.saveLines(*file))
        m_dialogs.showError(this, QStringLiteral("The log could not be written to %1.").arg(QDir::toNativeSeparators(*file)));
}

void EventLogWindow::closeFromMenu()
{
    close();
}

void EventLogWindow::toggleStatistics()
{
    m_log.toggleStatistics();
    // The action has already flipped its own mark; the log's flag decides.
    mShowStatInfo->setChecked(m_log.showStatistics());
}

bool EventLogWindow::event(QEvent* e)
{
    if (e->type() == QEvent::WindowDeactivate)
        storeGeometry();
    return QMainWindow::event(e);
}

void EventLogWindow::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // A window restored from the task bar sends a spontaneous show event too;
    // only becoming visible counts.
    if (!e->spontaneous())
        windowShown();
}

void EventLogWindow::closeEvent(QCloseEvent* e)
{
    requestClose();
    // Hidden, never destroyed: accepting the close only hides the window.
    e->accept();
}

void EventLogWindow::windowShown()
{
    m_log.updateTitle();
    emit shown();
}

void EventLogWindow::requestClose()
{
    emit closeRequested();
}

void EventLogWindow::storeGeometry()
{
    // A failed save leaves the previous profile as it was; settings fail silently.
    m_places.saveWindow(Profiles::FormLog);
}

} // namespace okulon
