// The application core's commands on the matrix of samples, the sample
// folders, the structure and the channel weights, and the recovery file that
// keeps samples not yet saved.
#include "ApplicationCore.h"

#include "CommandSupport.h"

#include "ChannelWeights.h"
#include "Diagrams.h"
#include "ImageFiles.h"
#include "MatrixFiles.h"
#include "SampleMatrix.h"
#include "StructureFile.h"

namespace okulon {

using namespace command_support;

namespace {

// Matrix files are written with 24 bits per pixel; the recovery file is one.
constexpr int RecoveryBitsPerPixel = 24;

} // namespace

// The ending is added to the whole name, so "a.ini" gives "a.ini.recovered-samples": the file lies
// beside its profile, and profiles that differ only in their extension do not share one.
QString RecoveryMatrixFileFor(const QString& profileFile)
{
    return profileFile + QStringLiteral(".recovered-samples");
}

// Worked out afresh at each call from the samples folder parameter and the profile's name, so the
// answer changes when either of them does.
std::string ApplicationCore::ConfiguredMatrixFile()
{
    return ResolveMatrixFile(ctx_, parameters_.GetParamText(Param::SamplesFolder),
                             profiles_.profileFileName().toStdString());
}

// Apply compares this record with the file then configured, to decide whether unsaved samples may
// stay in memory. It has to be renewed whenever a command gives the matrix a new origin, or Apply
// would judge by an old one.
void ApplicationCore::NoteMatrixFileInForce()
{
    matrixFileInForce_ = ConfiguredMatrixFile();
}

QString ApplicationCore::RecoveryMatrixFile() const
{
    const QString profile = profiles_.profileFileName();
    // Without a named profile the default profile's name is used, so that there is always a name
    // to build on.
    return RecoveryMatrixFileFor(profile.isEmpty() ? profiles_.defaultProfileFile() : profile);
}

bool ApplicationCore::SamplesAtRisk() const
{
    // A matrix without a filled cell holds nothing worth keeping (it was cleared).
    return HasUnsavedSamples() && AnyCellFilled(state_);
}

// Returns the logged text on success as well as on failure. Apply adds it to the command's errors,
// which is how the user learns where the samples went.
std::string ApplicationCore::WriteRecoveryFile(const Bitmap& picture, const std::string& occasion)
{
    const QString file = RecoveryMatrixFile();
    std::string text;
    if (auto error = WriteBmpFile(file.toStdString(), picture, RecoveryBitsPerPixel))
        text = "The samples not yet saved could not be written to " + Quoted(file) + " " + occasion + ": " + *error;
    else
        text = "The samples not yet saved were written to " + Quoted(file) + " " + occasion +
               "; to get them back, load that file with Samples \xE2\x80\xBA Choose Matrix of Samples";
    ctx_.LogEvent(text);
    return text;
}

ArmResult ApplicationCore::ArmCell(int k)
{
    // RunCommand returns an error list and cannot carry an ArmResult, so the busy test and the
    // scope are written out here.
    if (Busy())
        return ArmResult::NotSampling;
    CommandScope scope(*this);
    return okulon::ArmCell(ctx_, k);
}

CommandErrors ApplicationCore::ExchangeCells(int first, int second)
{
    return RunCommand([&]() -> CommandErrors {
        if (CommandErrors refused = RefusedDuringCalibration(); !refused.empty())
            return refused;
        // A false StopRequested means recognition is going on, and the cells it works with must
        // not change places under it.
        if (!state_.StopRequested) {
            const std::string refusal = "Cells are exchanged only while recognition is stopped";
            ctx_.LogEvent(refusal);
            return {refusal};
        }
        return ErrorsOf(okulon::ExchangeCells(ctx_, first, second));
    });
}

CommandErrors ApplicationCore::LoadMatrix(const std::string& path)
{
    return RunCommand([&]() -> CommandErrors {
        if (CommandErrors refused = RefusedDuringCalibration(); !refused.empty())
            return refused;
        // The absence of an error does not prove that a file was read. The revision does: if it is
        // 7 before and still 7 after, nothing was loaded and the unsaved samples must go on
        // counting as unsaved.
        const std::uint64_t before = state_.MatrixRevision;
        const auto error = LoadMatrixCommand(ctx_, path, profiles_.profileFileName().toStdString());
        // A file read empties the matrix first; an empty choice, or no file
        // found, leaves the matrix (and whether it is saved) as it was.
        if (!error && state_.MatrixRevision != before) {
            // The matrix now equals its file, so this revision is the one later changes are
            // measured against.
            savedRevision_ = state_.MatrixRevision;
            NoteMatrixFileInForce();
        }
        return ErrorsOf(error);
    });
}

CommandErrors ApplicationCore::SaveMatrix(const std::string& path)
{
    return RunCommand([&]() -> CommandErrors {
        if (CommandErrors refused = RefusedDuringCalibration(); !refused.empty())
            return refused;
        const auto error = SaveMatrixFile(ctx_, path);
        // An empty path brings no error but does not count as a save; marking the matrix as saved
        // here would let a later reload drop samples without a recovery file.
        if (!error && !path.empty()) {
            savedRevision_ = state_.MatrixRevision;
            NoteMatrixFileInForce();
        }
        return ErrorsOf(error);
    });
}

CommandErrors ApplicationCore::ClearMatrix()
{
    return RunCommand([&]() -> CommandErrors {
        if (CommandErrors refused = RefusedDuringCalibration(); !refused.empty())
            return refused;
        okulon::ClearMatrix(ctx_);
        // Samples taken after the clearing belong to the file configured now, so Apply can keep
        // them as long as that file stays the same. The saved revision needs no change, because an
        // empty matrix is never at risk.
        NoteMatrixFileInForce();
        return {};
    });
}

// Leaves the saved revision alone: an export to a folder is not a save of the matrix file, and
// Apply still protects the samples.
CommandErrors ApplicationCore::ExportSampleFolder(const std::string& folder)
{
    return RunCommand([&]() -> CommandErrors {
        if (CommandErrors refused = RefusedDuringCalibration(); !refused.empty())
            return refused;
        return ErrorsOf(okulon::ExportSampleFolder(ctx_, folder));
    });
}

CommandErrors ApplicationCore::ImportSampleFolder(const std::string& folder)
{
    return RunCommand([&]() -> CommandErrors {
        if (CommandErrors refused = RefusedDuringCalibration(); !refused.empty())
            return refused;
        // The saved revision is not moved, as the imported samples are in no matrix file yet.
        const auto error = okulon::ImportSampleFolder(ctx_, folder);
        // The import names no matrix file, also when it stopped half-way.
        NoteMatrixFileInForce();
        return ErrorsOf(error);
    });
}

CommandErrors ApplicationCore::LoadStructure(const std::string& path)
{
    return RunCommand([&]() -> CommandErrors {
        if (CommandErrors refused = RefusedDuringCalibration(); !refused.empty())
            return refused;
        return ErrorsOf(LoadStructureFile(ctx_, path));
    });
}

CommandErrors ApplicationCore::SetChannelWeights()
{
    return RunCommand([&]() -> CommandErrors {
        if (CommandErrors refused = RefusedDuringCalibration(); !refused.empty())
            return refused;
        // Only the error of the result is handed on; the rest of it is not used here.
        return ErrorsOf(SetChannelsFormula(ctx_).Error);
    });
}

} // namespace okulon
