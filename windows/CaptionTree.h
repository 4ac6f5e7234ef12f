// The captioned components of a localised window, in creation order, as the
// language texts walk them: the window's title, then each component that
// carries a caption (labels, panels, group boxes, buttons, menu items), depth
// first. Components without a caption (pictures, lists, grids, timers) are
// simply not in the tree.
#pragma once

#include "Localisation.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QWidget;

namespace okulon {

class CaptionNode final : public ICaptioned {
public:
    using Getter = std::function<QString()>;
    using Setter = std::function<void(const QString&)>;

    CaptionNode(Getter get, Setter set) : m_get(std::move(get)), m_set(std::move(set)) { }

    bool hasCaption() const override { return true; }
    QString caption() const override { return m_get(); }
    void setCaption(const QString& caption) override { m_set(caption); }
    QList<ICaptioned*> ownedComponents() const override;

    // Appends a component and returns it, so that its own components can follow.
    CaptionNode& add(Getter get, Setter set);
    CaptionNode& addLabel(QLabel* label);
    CaptionNode& addButton(QAbstractButton* button);
    CaptionNode& addGroupBox(QGroupBox* box);
    CaptionNode& addAction(QAction* action);
    // A submenu: its title is the caption; add its items to the node returned.
    CaptionNode& addMenu(QMenu* menu);
    // A component that holds a caption nobody sees: a panel without text, a
    // group box the window never shows, or a line that keeps a window's
    // caption section at the length the language files have.
    CaptionNode& addText(const QString& designCaption);
    int count() const { return static_cast<int>(m_children.size()); }

    // The root of a window's tree: its title.
    static std::unique_ptr<CaptionNode> ForWindow(QWidget* window);
    // A root that only holds its caption.
    static std::unique_ptr<CaptionNode> ForText(const QString& designCaption);

private:
    Getter m_get;
    Setter m_set;
    std::vector<std::unique_ptr<CaptionNode>> m_children;
};

// Number of captioned components in a tree, the root included.
int CaptionCount(const ICaptioned& root);

} // namespace okulon
