/*
 * Turns each key press and release that reaches the window into a line of text, shown in a label
 * and printed on standard output. Both key handlers pass through received, which trims the list in
 * the window while the output gets every line. The first paint prints the ready line that
 * DemoDirector waits for.
 */
#include "DemoReceiver.h"

#include "VirtualKeys.h"

#include <QKeyEvent>
#include <QTextStream>
#include <QTime>
#include <QVBoxLayout>

#include <cstdio>

namespace okulon {

DemoReceiver::DemoReceiver(const QString& title, QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(title);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Keys received from Okulon:"), this);
    layout->addWidget(heading);
    // The label is both a member and a child of the window. Members are destroyed before the
    // QWidget base deletes its children, and the label leaves the child list then, so it is not
    // deleted twice.
    m_lines.setParent(this);
    m_lines.setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Keeps characters such as "<" in a key's name from being read as markup.
    m_lines.setTextFormat(Qt::PlainText);
    m_lines.setFont(QFont(QStringLiteral("monospace")));
    m_lines.setText(QStringLiteral("(none yet)"));
    layout->addWidget(&m_lines, 1);
    // The labels never take the keyboard: every key comes to the window.
    heading->setFocusPolicy(Qt::NoFocus);
    m_lines.setFocusPolicy(Qt::NoFocus);
    resize(360, 240);
}

void DemoReceiver::keyPressEvent(QKeyEvent* event)
{
    received(event, true);
}

void DemoReceiver::keyReleaseEvent(QKeyEvent* event)
{
    received(event, false);
}

void DemoReceiver::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (m_toldReady)
        return;
    m_toldReady = true;
    QTextStream out(stdout);
    // Qt::endl also flushes; text left in the buffer would keep the director waiting until its
    // timeout.
    out << ReadyLine << Qt::endl;
}

void DemoReceiver::received(QKeyEvent* event, bool down)
{
    event->accept();
    const int code = VirtualKeyFromKeyEvent(*event);
    // A key without a virtual key code is still listed, by Qt's number in hex: 16777264 reads "Qt
    // key 0x1000030".
    const QString key = code != NoVirtualKey ? QStringLiteral("%1 (%2)").arg(VirtualKeyName(code)).arg(code)
                                             : QStringLiteral("Qt key 0x%1").arg(event->key(), 0, 16);
    // "up" is padded to the length of "down", which keeps the columns aligned in the monospace
    // font.
    const QString line = QStringLiteral("%1  %2 %3")
                             .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")),
                                  down ? QStringLiteral("down") : QStringLiteral("up  "), key);
    ++m_count;
    m_shown << line;
    // The thirteenth line pushes out the oldest.
    while (m_shown.size() > VisibleLines)
        m_shown.removeFirst();
    m_lines.setText(m_shown.join(u'\n'));
    QTextStream out(stdout);
    out << "received: " << line << Qt::endl;
}

} // namespace okulon
