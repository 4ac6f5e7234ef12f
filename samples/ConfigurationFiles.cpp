/*
 * Forwards both load requests; the profile path is fetched anew for each matrix load, and is empty
 * without a callback.
 */
#include "ConfigurationFiles.h"

#include "MatrixFiles.h"
#include "StructureFile.h"

namespace okulon {

std::optional<std::string> ConfigurationFiles::LoadStructure(EngineContext& ctx)
{
    return LocateStructureFile(ctx);
}

std::optional<std::string> ConfigurationFiles::LoadMatrixFile(EngineContext& ctx)
{
    return LoadConfiguredMatrixFile(ctx, profilePath_ ? profilePath_() : std::string());
}

} // namespace okulon
