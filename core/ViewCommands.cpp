// The application core's commands of the views: which are shown, and the
// sizes of the diagram windows' pictures.
#include "ApplicationCore.h"

#include "Diagrams.h"
#include "ParameterTable.h"

namespace okulon {

// Stores 1 or 0 for a view's parameter and returns true even if that value was already set; a
// false return means nothing was written.
bool ApplicationCore::SetViewShown(Param view, bool shown)
{
    const ParameterRow* row = ParameterRowOf(view);
    // Without the kind test, a caller passing a parameter such as TargetLeft would overwrite its
    // number with 0 or 1.
    if (!row || row->kind != ParamKind::View)
        return false;
    parameters_.SetParamInt(view, shown ? 1 : 0);
    return true;
}

void ApplicationCore::ResizeStripes(int width, int height)
{
    // The okulon:: prefix is needed: inside the class the bare name finds this two-argument
    // member, and the call would not compile.
    okulon::ResizeStripes(state_, width, height);
}

void ApplicationCore::DrawStripeLabels()
{
    okulon::DrawStripeLabels(state_);
}

void ApplicationCore::SetStripesShown(bool shown)
{
    okulon::SetStripesShown(state_, shown);
}

void ApplicationCore::ResizeChannelDiagram(int width, int height)
{
    okulon::ResizeChannelDiagram(state_, width, height);
}

// Changes state_ directly, without the RunCommand wrapper that PlaceTargetByMouse uses.
void ApplicationCore::SetChannelDiagramShown(bool shown)
{
    okulon::SetChannelDiagramShown(state_, shown);
}

void ApplicationCore::ResizeStructuresDiagram(int width, int height)
{
    okulon::ResizeStructuresDiagram(state_, width, height);
}

void ApplicationCore::SetStructuresDiagramShown(bool shown)
{
    okulon::SetStructuresDiagramShown(state_, shown);
}

} // namespace okulon
