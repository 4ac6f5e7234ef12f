// The about window: the product's name, version and release date.
#pragma once

#include "CaptionTree.h"
#include "Profiles.h"
#include "ProgramInfo.h"
#include "StoredGeometry.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;

namespace okulon {

// The version line the about window shows under the product name.
QString AboutVersionText();

class AboutWindow : public QDialog {
    Q_OBJECT

public:
    // The language texts give this window one line for its title and one for
    // each of the button, the product name, the release caption and the date.
    static constexpr int CaptionLines = 5;

    // Registers the window's geometry with the profiles' storage for this
    // window and restores it from the default profile. profiles must outlive
    // the window: its destruction saves the geometry.
    explicit AboutWindow(IWindowPlaces& places, QWidget* parent = nullptr);
    ~AboutWindow() override;

    // The captioned components, in the order the language texts walk them.
    // The version line is not among them: it never changes with the language.
    ICaptioned* captions() const { return m_captions.get(); }

    // The controls.
    QPushButton* OKButton = nullptr;
    QLabel* lProduct = nullptr;
    QLabel* lReleased = nullptr;
    QLabel* lReleaseDate = nullptr;
    QLabel* lVersion = nullptr;

public slots:
    void closeAbout();

private:
    IWindowPlaces& m_places;
    WidgetGeometry m_geometry{this};
    std::unique_ptr<CaptionNode> m_captions;
};

} // namespace okulon
