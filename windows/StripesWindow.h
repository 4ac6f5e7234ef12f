// The stripes diagram: how well each row of the matrix matched, one column a
// frame, the newest at the right edge. The engine draws the chart; the window
// shows it, writes the row numbers over its left strip and tells the engine
// its size.
#pragma once

#include "CaptionTree.h"
#include "DiagramWindow.h"

#include <memory>

namespace okulon {

class ViewSignals;

class StripesWindow : public DiagramWindow {
    Q_OBJECT

public:
    // The window's place and client size before a profile moves it.
    static constexpr int DefaultLeftPx = 0;
    static constexpr int DefaultTopPx = 260;
    static constexpr int DefaultWidthPx = StripesDefaultWidth;
    static constexpr int DefaultHeightPx = StripesDefaultHeight;
    static constexpr int FontPixels = 12;
    // The language texts give this window only its title.
    static constexpr int CaptionLines = 1;
    // The row numbers lie on the chart's white strip.
    static inline const QColor LabelColour{0, 0, 0};

    StripesWindow(ApplicationCore& core, ViewSignals& views, QWidget* parent = nullptr);

    ICaptioned* captions() const { return m_captions.get(); }

    DiagramPicture* stripesPicture = nullptr;

public slots:
    void fitPicture() override;
    // The label strip is drawn again and the chart repainted.
    void windowActivated() override;

protected:
    void shownChanged(bool shown) override;

private:
    std::unique_ptr<CaptionNode> m_captions;
};

} // namespace okulon
