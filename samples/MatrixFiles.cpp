#include "MatrixFiles.h"

#include "Capture.h"
#include "ImageFiles.h"
#include "SampleMatrix.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <map>
#include <string_view>
#include <vector>

namespace okulon {

namespace {

// Sample folders are searched this deep at most; deeper trees are not ours.
constexpr int MaxFolderDepth = 16;

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// A refused command: one log line, and the same text for the error path.
std::optional<std::string> Refuse(EngineContext& ctx, const std::string& text)
{
    ctx.LogEvent(text);
    return text;
}


void SetFilled(TrackerState& s, int k, bool filled)
{
    if (k < 1 || k >= static_cast<int>(s.SampleMatrix.size()))
        return;
    SampleCell& cell = s.SampleMatrix[static_cast<std::size_t>(k)];
    if (!cell.Points.empty())
        cell.Filled = filled;
}

// Each cell is re-taken with the mode that holds at the moment it is taken:
// with no structure loaded the first cell lays the built-in pattern, which from
// then on counts as the structure for the cells after it.
void RecomputeFilledCells(EngineContext& ctx)
{
    TrackerState& s = ctx.S;
    for (int k = 1; k <= s.CellCount; ++k)
        if (CellFilled(s, k))
            RecomputeCell(ctx, k, CurrentRecomputeMode(s));
}

void FinishMatrixChange(EngineContext& ctx)
{
    DrawCellOutlines(ctx.S);
    ctx.View().MatrixChanged();
    CaptureFrame(ctx);
    DrawStructureOverlay(ctx);
}

// The cell size of a loaded matrix becomes the sample size, in the state and
// in the parameters.
void AdoptSampleSize(EngineContext& ctx, int width, int height)
{
    SetSampleSize(ctx.S, static_cast<std::int16_t>(width), static_cast<std::int16_t>(height));
    ctx.Params.SetParamInt(Param::SampleWidth, width);
    ctx.Params.SetParamInt(Param::SampleHeight, height);
}

std::string TwoDigits(int v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

std::string SizeText(int width, int height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

// The line that names a matrix file or folder read and its cell size.
void LogLoaded(EngineContext& ctx, const std::string& path)
{
    const TrackerState& s = ctx.S;
    ctx.LogEvent(ctx.Message(Msg::LoadingSample) + path + ", " + ctx.Message(Msg::SampleDimensions) +
                 SizeText(s.SampleWidth, s.SampleHeight));
}

std::optional<std::string> RefuseCellSize(EngineContext& ctx, const std::string& path, int width, int height)
{
    const TrackerState& s = ctx.S;
    return Refuse(ctx, "\"" + path + "\" not loaded: its cells of " + SizeText(width, height) +
                           " pixels do not fit the target area of " + SizeText(s.TargetWidth, s.TargetHeight) +
                           "; the matrix of samples is unchanged");
}

bool EndsWithBmp(const QString& name)
{
    return name.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive);
}

// Every "*.bmp" file in folder and its subfolders: each folder's entries in
// byte-wise name order, a subfolder's files at the subfolder's place. Linked
// folders are not followed.
void ListBmpFiles(const QString& folder, int depth, std::vector<QString>& out)
{
    if (depth > MaxFolderDepth)
        return;
    QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::NoSort);
    std::sort(entries.begin(), entries.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.fileName().toUtf8() < b.fileName().toUtf8();
    });
    for (const QFileInfo& e : entries) {
        const QString path = folder + QLatin1Char('/') + e.fileName();
        if (e.isDir()) {
            if (!e.isSymLink())
                ListBmpFiles(path, depth + 1, out);
        } else if (e.isFile() && EndsWithBmp(e.fileName())) {
            out.push_back(path);
        }
    }
}

// The column written in the two characters before ".bmp": two digits, or a
// sign and one digit.
std::optional<int> ColumnOfName(const QString& path)
{
    if (path.size() < 6)
        return std::nullopt;
    const QString two = path.mid(path.size() - 6, 2);
    const QChar a = two[0], b = two[1];
    if (b.unicode() < '0' || b.unicode() > '9')
        return std::nullopt;
    const int low = b.unicode() - '0';
    if (a.unicode() >= '0' && a.unicode() <= '9')
        return (a.unicode() - '0') * 10 + low;
    if (a == QLatin1Char('+'))
        return low;
    if (a == QLatin1Char('-'))
        return -low;
    return std::nullopt;
}

} // namespace

bool CellSizeFits(const TrackerState& s, int width, int height)
{
    return width >= 1 && height >= 1 && width <= s.TargetWidth && height <= s.TargetHeight &&
           width < PlaneSize && height < PlaneSize;
}

std::string ResolveMatrixFile(EngineContext& ctx, const std::string& path, const std::string& profilePath)
{
    if (ctx.Exists(path))
        return path;
    // A profile name too short to carry an extension has no such files.
    const QString profile = Q(profilePath);
    if (profile.size() < 4)
        return {};
    const QString folder = profile.chopped(4);
    const std::string inFolder = (folder + QStringLiteral("/CurrentUser.bmp")).toStdString();
    if (QFileInfo(folder).isDir() && ctx.Exists(inFolder))
        return inFolder;
    const std::string beside = (profile.chopped(3) + QStringLiteral("bmp")).toStdString();
    return ctx.Exists(beside) ? beside : std::string();
}

std::optional<std::string> LoadMatrixFile(EngineContext& ctx, const std::string& pathIn, const std::string& profilePath)
{
    TrackerState& s = ctx.S;

    // The file, or one of the two named after the profile.
    const std::string path = ResolveMatrixFile(ctx, pathIn, profilePath);
    if (path.empty())
        return std::nullopt;

    // The picture is read and its cell size checked before anything changes:
    // an unreadable file, or cells the sampling cannot hold (wider or higher
    // than the target area, or less than one pixel), leave the matrix, the
    // sample size and parameters 21 and 22 as they were. This also covers the
    // limit of 800 x 600 pixels per cell, which is far above the target area.
    if (s.MatrixCols <= 0 || s.MatrixRows <= 0)
        return Refuse(ctx, "\"" + path + "\" not loaded: the matrix of samples has no cells");
    int width = 0, height = 0;
    if (auto err = ReadImageSize(path, ImageFormat::Bmp, width, height))
        return Refuse(ctx, *err + "; the matrix of samples is unchanged");
    if (!CellSizeFits(s, width / s.MatrixCols, height / s.MatrixRows))
        return RefuseCellSize(ctx, path, width / s.MatrixCols, height / s.MatrixRows);
    Bitmap picture;
    if (auto err = ReadImageFile(path, ImageFormat::Bmp, picture))
        return Refuse(ctx, *err + "; the matrix of samples is unchanged");

    // Empty the matrix, keeping the matrix file's name.
    ClearCellFields(s, 0);
    ClearMatrix(ctx, true);
    // The picture keeps its own size; pixels right of and below the last
    // whole cell are carried along but belong to no cell.
    s.MatrixBitmap = std::move(picture);
    AdoptSampleSize(ctx, width / s.MatrixCols, height / s.MatrixRows);
    LogLoaded(ctx, path);
    // Every cell filled and re-taken from its picture.
    s.CaptureRequested = false;
    for (int k = 1; k <= s.CellCount; ++k)
        SetFilled(s, k, true);
    RecomputeFilledCells(ctx);

    // The white test: a cell whose sampled points are all pure white is
    // empty. With no sampled point there is nothing to test and the cell stays.
    for (int k = 1; k <= s.CellCount; ++k) {
        if (!CellFilled(s, k))
            continue;
        const std::vector<SamplePoint>& cell = s.SampleMatrix[static_cast<std::size_t>(k)].Points;
        const int points = std::min<int>(s.PointCount, static_cast<int>(cell.size()) - 1);
        if (s.PointCount > 0 && points > 0) {
            long long sum = 0;
            for (int p = 1; p <= points; ++p) {
                const SamplePoint& f = cell[static_cast<std::size_t>(p)];
                sum += (static_cast<long long>(f.R) + f.G + f.B) / 3;
            }
            if (sum / s.PointCount == 255)
                SetFilled(s, k, false);
        }
    }
    ListAvailableSamples(ctx);

    FinishMatrixChange(ctx);
    return std::nullopt;
}

std::optional<std::string> LoadMatrixCommand(EngineContext& ctx, const std::string& chosen,
                                             const std::string& profilePath)
{
    TrackerState& s = ctx.S;
    if (chosen.empty())
        return std::nullopt;
    // Only the chosen file is loaded: a choice that is no file does not fall
    // back to the files named after the profile, and is not remembered.
    if (!ctx.Exists(chosen))
        return Refuse(ctx, "\"" + chosen + "\" not loaded: there is no such file; the matrix of samples is unchanged");
    const std::string previous = s.MatrixFilePath;
    s.MatrixFilePath = chosen;
    if (auto err = LoadMatrixFile(ctx, chosen, profilePath)) {
        s.MatrixFilePath = previous;
        return err;
    }
    ctx.Params.SetParamText(Param::SamplesFolder, chosen);
    return std::nullopt;
}

std::string MatrixFileNameFor(const std::string& chosen)
{
    static constexpr std::string_view Extension = ".bmp";
    const bool hasExtension = chosen.size() >= Extension.size()
        && std::equal(Extension.begin(), Extension.end(), chosen.end() - static_cast<std::ptrdiff_t>(Extension.size()),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    return hasExtension ? chosen : chosen + std::string(Extension);
}

std::optional<std::string> SaveMatrixFile(EngineContext& ctx, const std::string& chosen)
{
    TrackerState& s = ctx.S;
    if (chosen.empty())
        return std::nullopt; // a cancelled dialog
    const std::string path = MatrixFileNameFor(chosen);
    // Written with 24 bits per pixel: the picture has no alpha to keep, and
    // every reader takes this depth. MatrixFilePath and parameter 51 name the
    // file only once it has been written completely.
    if (auto err = WriteBmpFile(path, s.MatrixBitmap, 24))
        return Refuse(ctx, *err + "; the matrix file was not saved");
    s.MatrixFilePath = path;
    ctx.Params.SetParamText(Param::SamplesFolder, path);
    ctx.LogMessage(Msg::SavingSample, path);
    return std::nullopt;
}

std::optional<std::string> ExportSampleFolder(EngineContext& ctx, const std::string& folder)
{
    TrackerState& s = ctx.S;
    if (folder.empty())
        return std::nullopt;
    int count = 0;
    for (int k = 1; k <= s.CellCount && s.MatrixCols > 0; ++k) {
        if (!CellFilled(s, k))
            continue;
        const int c = (k - 1) % s.MatrixCols;
        const int r = (k - 1) / s.MatrixCols;
        const std::string rowFolder = folder + "/" + TwoDigits(r);
        if (!QFileInfo(Q(rowFolder)).isDir() && !QDir().mkpath(Q(rowFolder)))
            return Refuse(ctx, "Cannot create folder \"" + rowFolder + "\"; " + std::to_string(count) +
                                   " samples were exported");
        Bitmap cell(s.SampleWidth, s.SampleHeight);
        CopyRect(s.MatrixBitmap, c * s.SampleWidth, r * s.SampleHeight, s.SampleWidth, s.SampleHeight, cell, 0, 0);
        if (auto err = WriteBmpFile(rowFolder + "/" + TwoDigits(c) + ".bmp", cell, 32))
            return Refuse(ctx, *err + "; " + std::to_string(count) + " samples were exported");
        ++count;
    }
    ctx.LogMessage(Msg::SavingSample, folder + " K=" + std::to_string(count));
    return std::nullopt;
}

std::optional<std::string> ImportSampleFolder(EngineContext& ctx, const std::string& folder)
{
    TrackerState& s = ctx.S;
    if (folder.empty())
        return std::nullopt;

    // Every file is looked at before the matrix changes: a file whose name
    // carries no column number or whose picture cannot be read refuses the
    // whole import, and so does a first picture whose size the sampling cannot
    // hold. Files of another size than the first, and column numbers outside
    // 0..MatrixCols - 1 (negative ones included), are skipped. Of several
    // files for one cell the last found wins, as when they are copied in turn.
    bool first = true;
    int width = s.SampleWidth, height = s.SampleHeight;
    std::map<int, std::pair<int, Bitmap>> cells; // cell k -> (file index, picture)
    for (int r = 0; r < s.MatrixRows; ++r) {
        const QString rowFolder = Q(folder) + QLatin1Char('/') + Q(TwoDigits(r));
        if (!QFileInfo(rowFolder).isDir())
            continue;
        std::vector<QString> files;
        ListBmpFiles(rowFolder, 0, files);
        for (const QString& file : files) {
            const std::string path = file.toStdString();
            int w = 0, h = 0;
            if (auto err = ReadImageSize(path, ImageFormat::Bmp, w, h))
                return Refuse(ctx, *err + "; the import was cancelled, the matrix of samples is unchanged");
            if (first) {
                if (!CellSizeFits(s, w, h))
                    return RefuseCellSize(ctx, path, w, h);
                width = w;
                height = h;
                first = false;
            }
            const std::optional<int> c = ColumnOfName(file);
            if (!c)
                return Refuse(ctx, "\"" + path +
                                       "\" is not named by a column number (00.bmp, 01.bmp, ...); the import was "
                                       "cancelled, the matrix of samples is unchanged");
            if (w != width || h != height || *c < 0 || *c > s.MatrixCols - 1)
                continue;
            Bitmap picture;
            if (auto err = ReadImageFile(path, ImageFormat::Bmp, picture))
                return Refuse(ctx, *err + "; the import was cancelled, the matrix of samples is unchanged");
            cells[r * s.MatrixCols + *c + 1] = {*c, std::move(picture)};
        }
    }

    // Empty the matrix; with pictures found, size it for their cells and
    // copy each into its cell.
    ClearCellFields(s, 0);
    ClearMatrix(ctx);
    if (!first) {
        AdoptSampleSize(ctx, width, height);
        s.MatrixBitmap.SetSize(s.MatrixCols * width, s.MatrixRows * height, White);
        ClearMatrix(ctx);
    }
    for (auto& [k, entry] : cells) {
        const int r = (k - 1) / s.MatrixCols;
        CopyRect(entry.second, 0, 0, width, height, s.MatrixBitmap, entry.first * width, r * height);
        SetFilled(s, k, true);
    }
    s.CellMode = 0;
    ctx.View().MatrixChanged();
    LogLoaded(ctx, s.MatrixFilePath);
    // The cells re-taken from their pictures.
    s.CaptureRequested = false;
    RecomputeFilledCells(ctx);
    ListAvailableSamples(ctx);
    s.LastImportedMatrix = folder;
    FinishMatrixChange(ctx);
    return std::nullopt;
}

std::optional<std::string> LoadConfiguredMatrixFile(EngineContext& ctx, const std::string& profilePath)
{
    return LoadMatrixFile(ctx, ctx.Params.GetParamText(Param::SamplesFolder), profilePath);
}

} // namespace okulon
