/*
 * Puts itself in the context's Views for one scope, then its destructor restores the old pointer
 * and replays each noted bit once to the real views.
 */
#include "ViewBatch.h"

namespace okulon {

ViewBatch::ViewBatch(EngineContext& ctx)
    : ctx_(ctx)
    , previous_(ctx.Views)
    , views_(ctx.View())
{
    // Comes after the initialisers, since View() must still yield the outer views and not this
    // batch.
    ctx_.Views = this;
}

ViewBatch::~ViewBatch()
{
    // Restored first, so a view that reaches the context while being told finds the real views.
    ctx_.Views = previous_;
    // The pictures first, then the texts; the matrix before its best cell's frame.
    if (changed_ & Video)
        views_.VideoChanged();
    if (changed_ & SamplePicture)
        views_.SamplePictureChanged();
    if (changed_ & Matrix)
        views_.MatrixChanged();
    if (changed_ & BestCell)
        views_.HighlightBestCell(bestCell_);
    if (changed_ & Stripes)
        views_.StripesChanged();
    if (changed_ & PointDiagrams)
        views_.PointDiagramsChanged();
    if (changed_ & RecognisedList)
        views_.RecognisedListChanged();
    if (changed_ & AvailableList)
        views_.AvailableListChanged();
    if (changed_ & Statistics)
        views_.StatisticsChanged();
}

} // namespace okulon
