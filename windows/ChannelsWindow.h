// The channel-intensity diagram: for the cell that matched best, how far the
// live picture is from its sample in each of the nine channels, one column a
// frame. The engine draws the chart; the window shows it, writes the channel
// names over it and tells the engine its size.
#pragma once

#include "CaptionTree.h"
#include "DiagramWindow.h"

#include <memory>

namespace okulon {

class ViewSignals;

class ChannelsWindow : public DiagramWindow {
    Q_OBJECT

public:
    static constexpr int DefaultLeftPx = 0;
    static constexpr int DefaultTopPx = 620;
    static constexpr int DefaultWidthPx = ChannelDiagramDefaultWidth;
    static constexpr int DefaultHeightPx = ChannelDiagramDefaultHeight;
    // The language texts give this window its title and three lines nobody sees.
    static constexpr int CaptionLines = 4;
    // The names lie on the chart's black background.
    static inline const QColor LabelColour{255, 255, 255};

    ChannelsWindow(ApplicationCore& core, ViewSignals& views, QWidget* parent = nullptr);

    ICaptioned* captions() const { return m_captions.get(); }

    DiagramPicture* channelsPicture = nullptr;

public slots:
    // The chart restarts at the left at the new size.
    void fitPicture() override;

protected:
    void shownChanged(bool shown) override;

private:
    std::unique_ptr<CaptionNode> m_captions;
};

} // namespace okulon
