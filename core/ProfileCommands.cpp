// The application core's commands on profiles, parameters and languages,
// and the configuration they put in force.
#include "ApplicationCore.h"

#include "CommandSupport.h"

#include "Configuration.h"
#include "SampleMatrix.h"

#include <QFileInfo>

#include <optional>
#include <utility>

namespace okulon {

using namespace command_support;

CommandErrors ApplicationCore::Apply(const QString& configFile)
{
    // The configuration reloads the matrix file named by the parameters, which
    // would replace the samples taken since the last load or save. They stay
    // in memory instead when the configuration changes nothing they depend
    // on, judged conservatively once the new geometry and structure are in
    // force: the matrix file is the one the matrix last came from or went to
    // (parameter 51 and the profile's fallbacks, resolved to the file that
    // would be read; a file changed on disk since is not noticed), and the
    // matrix shape, the sample size, the size of the point tables and the
    // points the structure lays are all the same (HeldSamplesFit). Anything
    // else reloads; the samples then go to the recovery file first, and the
    // command says where it is.
    std::optional<HeldSamples> held;
    if (SamplesAtRisk())
        held = HoldSamples(state_);
    CommandErrors errors;
    bool asked = false;
    bool kept = false;
    const ApplyResult result = ApplyConfiguration(ctx_, configFile.toStdString(), [&] {
        asked = true;
        const std::string file = ConfiguredMatrixFile();
        const bool sameFile = file == matrixFileInForce_;
        matrixFileInForce_ = file;
        if (!held)
            return false;
        if (sameFile && HeldSamplesFit(state_, *held)) {
            RestoreHeldSamples(ctx_, std::move(*held));
            ctx_.LogEvent("The samples not yet saved were kept: the matrix of samples was not read again");
            kept = true;
            return true;
        }
        errors.push_back(WriteRecoveryFile(held->Picture, "before the matrix of samples was reloaded"));
        return false;
    });
    if (held && !asked)
        errors.push_back(WriteRecoveryFile(held->Picture, "before the matrix of samples was reloaded"));
    // Unless they were kept, the matrix now holds what its file holds, or nothing.
    if (!kept)
        savedRevision_ = state_.MatrixRevision;
    errors.insert(errors.end(), result.Errors.begin(), result.Errors.end());
    return errors;
}

bool ApplicationCore::SaveProfileLogged(const QString& file)
{
    if (profiles_.SaveProfileFile(file))
        return true;
    const QString name = file.isEmpty() ? profiles_.profileFileName() : file;
    if (name.isEmpty())
        ctx_.LogEvent("The settings were not saved: no profile file is named");
    else
        ctx_.LogEvent("The profile " + Quoted(name) + " could not be written; the file keeps its previous content");
    return false;
}

CommandErrors ApplicationCore::SetParameter(int n, const std::string& text)
{
    return RunCommand([&]() -> CommandErrors {
        parameters_.SetParamText(n, text);
        return {};
    });
}

CommandErrors ApplicationCore::ApplyCurrentSettings()
{
    return RunCommand([&]() -> CommandErrors {
        if (CommandErrors refused = RefusedDuringCalibration(); !refused.empty())
            return refused;
        profiles_.ApplyCurrentSettings();
        // A new frame rate takes effect at the next frame, not after the old wait.
        scheduler_.Reschedule();
        return TakeErrors();
    });
}

CommandErrors ApplicationCore::LoadProfile(const QString& file, bool apply)
{
    return RunCommand([&]() -> CommandErrors {
        if (CommandErrors refused = RefusedDuringCalibration(); apply && !refused.empty())
            return refused;
        if (QFileInfo(file).isDir()) {
            const std::string refusal = Quoted(file) + " is a folder, not a profile; nothing was loaded";
            ctx_.LogEvent(refusal);
            return {refusal};
        }
        profiles_.LoadSettingsFile(file, apply);
        return TakeErrors();
    });
}

bool ApplicationCore::SaveProfile(const QString& file)
{
    if (Busy())
        return false;
    CommandScope scope(*this);
    return SaveProfileLogged(file);
}

CommandErrors ApplicationCore::ResetProfile()
{
    return RunCommand([&]() -> CommandErrors {
        if (CommandErrors refused = RefusedDuringCalibration(); !refused.empty())
            return refused;
        const QString profile = profiles_.defaultProfileFile();
        const bool hadFile = QFileInfo(profile).isFile();
        std::string refusal;
        switch (profiles_.ResetProfileFile()) {
        case Profiles::ResetResult::Reset:
            if (hadFile)
                ctx_.LogEvent("The previous default profile was kept as " +
                              Quoted(Profiles::BackupFileFor(profile)));
            return TakeErrors();
        case Profiles::ResetResult::BackupFailed:
            refusal = "The default profile " + Quoted(profile) + " was not reset: its backup " +
                      Quoted(Profiles::BackupFileFor(profile)) + " could not be written";
            break;
        case Profiles::ResetResult::WriteFailed:
            refusal = "The default profile " + Quoted(profile) + " could not be written; it keeps its previous content";
            break;
        }
        ctx_.LogEvent(refusal);
        return {refusal};
    });
}

CommandErrors ApplicationCore::ResetSettingsOnly()
{
    return RunCommand([&]() -> CommandErrors {
        profiles_.ResetSettingsToDefaults();
        return {};
    });
}

CommandErrors ApplicationCore::SetLanguage(const QString& name)
{
    return RunCommand([&]() -> CommandErrors {
        localisation_.SetLanguageByName(name);
        return {};
    });
}

CommandErrors ApplicationCore::LoadLanguageFile(const QString& file)
{
    return RunCommand([&]() -> CommandErrors {
        const QFileInfo info(file);
        switch (localisation_.LoadLanguageFile(file)) {
        case Localisation::LoadResult::Applied:
            return {};
        case Localisation::LoadResult::Missing:
            if (info.isDir())
                return {"The language file " + Quoted(file) + " is a folder"};
            return {"The language file " + Quoted(file) + " does not exist"};
        case Localisation::LoadResult::Unreadable:
            if (info.size() > Localisation::MaxLanguageFileBytes)
                return {"The language file " + Quoted(file) + " is larger than " +
                        std::to_string(Localisation::MaxLanguageFileBytes) + " bytes, too large for a language"};
            return {"The language file " + Quoted(file) + " cannot be read"};
        case Localisation::LoadResult::WrongLineCount:
            break;
        }
        return {"The language file " + Quoted(file) + " does not have the lines of a language"};
    });
}

bool ApplicationCore::DumpCurrentLanguage()
{
    if (Busy())
        return false;
    CommandScope scope(*this);
    return localisation_.DumpCurrentLanguage();
}

void ApplicationCore::EditParameterValue(int row, const QString& text)
{
    parameters_.setValue(row, text);
}

void ApplicationCore::EditParameterComment(int row, const QString& text)
{
    parameters_.setComment(row, text);
}

bool ApplicationCore::SetValueColumnWidth(int width)
{
    return parameters_.setValueColumnWidth(width);
}

} // namespace okulon
