/*
 * Gives quite different widgets one common form for translation: a node with a function that reads
 * its caption and one that writes it. The add methods wrap a widget in such a pair and append it
 * as a child, so the order of the calls is the order of the walk. A node owns its child nodes but
 * not the widgets behind them.
 */
#include "CaptionTree.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace okulon {

// The pointers stay owned by this node and are valid only as long as it lives.
QList<ICaptioned*> CaptionNode::ownedComponents() const
{
    QList<ICaptioned*> out;
    out.reserve(static_cast<qsizetype>(m_children.size()));
    for (const auto& c : m_children)
        out << c.get();
    return out;
}

CaptionNode& CaptionNode::add(Getter get, Setter set)
{
    m_children.push_back(std::make_unique<CaptionNode>(std::move(get), std::move(set)));
    // The reference survives later additions: when the vector grows it moves the pointers, not the
    // nodes.
    return *m_children.back();
}

CaptionNode& CaptionNode::addLabel(QLabel* label)
{
    // A QPointer turns null when its widget is deleted. The node then reads as empty and ignores
    // writes, so the tree may outlive the widget.
    QPointer<QLabel> l(label);
    return add([l] { return l ? l->text() : QString(); }, [l](const QString& t) { if (l) l->setText(t); });
}

CaptionNode& CaptionNode::addButton(QAbstractButton* button)
{
    QPointer<QAbstractButton> b(button);
    return add([b] { return b ? b->text() : QString(); }, [b](const QString& t) { if (b) b->setText(t); });
}

CaptionNode& CaptionNode::addGroupBox(QGroupBox* box)
{
    QPointer<QGroupBox> g(box);
    return add([g] { return g ? g->title() : QString(); }, [g](const QString& t) { if (g) g->setTitle(t); });
}

CaptionNode& CaptionNode::addAction(QAction* action)
{
    // A separator keeps its caption ("-") for the language texts but shows
    // none: some styles would draw it on the line.
    if (action->isSeparator()) {
        // Read before the action's text is cleared. Later captions go to the text node and never
        // reach the separator.
        const QString design = action->text().isEmpty() ? QStringLiteral("-") : action->text();
        action->setText(QString());
        return addText(design);
    }
    QPointer<QAction> a(action);
    return add([a] { return a ? a->text() : QString(); }, [a](const QString& t) { if (a) a->setText(t); });
}

CaptionNode& CaptionNode::addMenu(QMenu* menu)
{
    return addAction(menu->menuAction());
}

CaptionNode& CaptionNode::addText(const QString& designCaption)
{
    // Shared because reader and writer are separate closures: both must see the same string, and
    // it has to live as long as either.
    auto text = std::make_shared<QString>(designCaption);
    return add([text] { return *text; }, [text](const QString& t) { *text = t; });
}

std::unique_ptr<CaptionNode> CaptionNode::ForWindow(QWidget* window)
{
    QPointer<QWidget> w(window);
    return std::make_unique<CaptionNode>([w] { return w ? w->windowTitle() : QString(); },
                                         [w](const QString& t) { if (w) w->setWindowTitle(t); });
}

std::unique_ptr<CaptionNode> CaptionNode::ForText(const QString& designCaption)
{
    auto text = std::make_shared<QString>(designCaption);
    return std::make_unique<CaptionNode>([text] { return *text; }, [text](const QString& t) { *text = t; });
}

int CaptionCount(const ICaptioned& root)
{
    // A window with a title and four plain captions counts 5. A node without a caption adds
    // nothing itself, but its children still count.
    int n = root.hasCaption() ? 1 : 0;
    for (const ICaptioned* c : root.ownedComponents())
        n += CaptionCount(*c);
    return n;
}

} // namespace okulon
