// The structures diagram: the structure nine times, one tile a channel, each
// point coloured by how far that channel deviates there. The configuration
// gives the window its size; the engine draws the picture.
#pragma once

#include "DiagramWindow.h"

namespace okulon {

class ViewSignals;

class StructuresWindow : public DiagramWindow {
    Q_OBJECT

public:
    // The design size, used until a configuration sizes the window.
    static constexpr int DefaultLeftPx = 0;
    static constexpr int DefaultTopPx = 0;
    static constexpr int DefaultWidthPx = 320;
    static constexpr int DefaultHeightPx = 160;

    StructuresWindow(ApplicationCore& core, ViewSignals& views, QWidget* parent = nullptr);

    DiagramPicture* structuresPicture = nullptr;

public slots:
    // The picture is sized to the window and blacked out.
    void fitPicture() override;
    // Takes the size the configuration gave the diagram.
    void sizeToConfiguration();

protected:
    void shownChanged(bool shown) override;
};

} // namespace okulon
