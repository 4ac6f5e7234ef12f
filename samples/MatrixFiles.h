// The matrix of samples on disk: the matrix file (one picture of the whole
// matrix) and the sample folder (one picture per filled cell, in a subfolder
// per row). Only pictures are stored; the sampled vectors are re-taken from
// them after every load.
//
// Every operation either completes or, on bad input, returns an error text,
// writes it to the event log and leaves the matrix of samples as it was.
#pragma once

#include "EngineContext.h"

#include <functional>
#include <optional>
#include <string>

namespace okulon {

// The file LoadMatrixFile reads for path: path itself when it exists, else
// the first of the two files named after the profile that exists; empty when
// there is none.
std::string ResolveMatrixFile(EngineContext& ctx, const std::string& path, const std::string& profilePath);

// Loads the matrix file path, or, when no such file exists, one of the two
// files named after the profile: "<profile less .ini>/CurrentUser.bmp", then
// "<profile less ini>bmp". None existing changes nothing and is not an error.
std::optional<std::string> LoadMatrixFile(EngineContext& ctx, const std::string& path,
                                          const std::string& profilePath);

// "load Matrix of Samples" once a file has been chosen: loads it and makes it
// the matrix file of the configuration (MatrixFilePath and parameter 51). A
// choice that is no file, or a file that cannot be loaded, changes nothing.
std::optional<std::string> LoadMatrixCommand(EngineContext& ctx, const std::string& chosen,
                                             const std::string& profilePath);

// The file a matrix save writes for the name the user chose: ".bmp" is
// appended unless the name already ends in it (in any case).
std::string MatrixFileNameFor(const std::string& chosen);

// "save Matrix of Samples" once a name has been chosen: writes the matrix
// picture to MatrixFileNameFor(chosen) and makes it the matrix file.
std::optional<std::string> SaveMatrixFile(EngineContext& ctx, const std::string& chosen);

// Writes every filled cell as folder/RR/CC.bmp (row and column as two digits).
std::optional<std::string> ExportSampleFolder(EngineContext& ctx, const std::string& folder);

// Replaces the matrix by the pictures of a sample folder.
std::optional<std::string> ImportSampleFolder(EngineContext& ctx, const std::string& folder);

// The configuration's matrix file: the samples folder parameter, with the
// fallbacks of the profile profilePath.
std::optional<std::string> LoadConfiguredMatrixFile(EngineContext& ctx, const std::string& profilePath);

// Largest cell the sampling can hold: a cell must fit the target area (at
// most 200 x 200, the channel planes' size) and be at least one pixel.
bool CellSizeFits(const TrackerState& s, int width, int height);

} // namespace okulon
