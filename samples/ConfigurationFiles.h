// The files the configuration loads: the structure file and the matrix of
// samples file (with the fallbacks named after the profile).
#pragma once

#include "EngineContext.h"

#include <functional>
#include <string>

namespace okulon {

class ConfigurationFiles : public IConfigurationFiles {
public:
    // profilePath names the profile in force when the matrix file is loaded.
    explicit ConfigurationFiles(std::function<std::string()> profilePath)
        : profilePath_(std::move(profilePath))
    {
    }

    std::optional<std::string> LoadStructure(EngineContext& ctx) override;
    std::optional<std::string> LoadMatrixFile(EngineContext& ctx) override;

private:
    std::function<std::string()> profilePath_;
};

} // namespace okulon
