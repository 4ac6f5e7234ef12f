// Fakes of the engine's ports and a small harness that wires them to a state.
#pragma once

#include "Bitmap.h"
#include "Configuration.h"
#include "ImageScreenSource.h"
#include "KeyAction.h"
#include "Ports.h"
#include "EngineContext.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace okulon::test {

// In-memory parameter store with the repair rule over the built-in defaults.
class FakeParameters : public IParameters {
public:
    FakeParameters()
        : values_(Defaults())
    {
    }

    static std::vector<std::string> Defaults()
    {
        // Parameter n is kept at index n - 1; numbers that the table leaves out stay empty.
        std::vector<std::string> d(128);
        const std::map<int, std::string> table = {
            {1, "VALUES"}, {2, "Eng"}, {4, "20"}, {5, "20"}, {6, "3"}, {7, "20"}, {8, "0"}, {9, "0"},
            {10, "C"}, {12, "Okulon.dat"}, {13, "100"}, {14, "1"}, {15, "1"}, {16, "111111111"},
            {18, "FFFFFF"}, {19, "80"}, {21, "120"}, {22, "60"}, {23, "4"}, {24, "4"}, {25, "140"},
            {26, "160"}, {27, "170"}, {28, "75"}, {32, "1"}, {33, "1"}, {34, "1"}, {35, "0"}, {46, "0"},
            {47, "0"}, {48, "0"}, {49, "Eye_2S1P2M.dat"}, {50, "1"}, {51, ""}, {61, "0"}, {62, "1"},
            {63, "1"}, {64, "1"}, {65, "0"}, {66, "0"}, {67, "0"}, {68, "0"}, {101, "Clavirex"}, {102, "P"},
            {111, "32 2"}, {112, "32 2"}, {113, "32 1"}, {114, "32 1"}, {115, ""}, {116, ""}};
        for (const auto& [n, v] : table)
            d[static_cast<std::size_t>(n - 1)] = v;
        return d;
    }

    using IParameters::GetParamInt;
    using IParameters::GetParamText;
    using IParameters::SetParamInt;
    using IParameters::SetParamText;

    // An unreadable cell is repaired with its default, but this call still returns 0; only the
    // next one sees the default. With "abc" in parameter 4 the first call gives 0 and stores "20",
    // the second gives 20. Numbers outside the store give NoIntValue and change nothing.
    std::int32_t GetParamInt(int n) override
    {
        if (n < 1 || n > static_cast<int>(values_.size()))
            return NoIntValue;
        std::string& cell = values_[static_cast<std::size_t>(n - 1)];
        const auto v = ParseInt32(cell);
        if (!v || *v == NoIntValue) {
            cell = Default(n);
            return 0;
        }
        return *v;
    }
    // Unlike the integer getter, this returns the default at once when it repairs a blank cell. A
    // number outside the store gives an empty string.
    std::string GetParamText(int n) override
    {
        if (n < 1 || n > static_cast<int>(values_.size()))
            return Default(n);
        std::string& cell = values_[static_cast<std::size_t>(n - 1)];
        if (cell.find_first_not_of(" \t\r\n") == std::string::npos)
            cell = Default(n);
        return cell;
    }
    void SetParamInt(int n, std::int32_t value) override { SetParamText(n, std::to_string(value)); }
    // Stores the text unchecked, so a test can plant a bad value and let a getter repair it.
    // Numbers outside the store are ignored.
    void SetParamText(int n, const std::string& text) override
    {
        if (n >= 1 && n <= static_cast<int>(values_.size()))
            values_[static_cast<std::size_t>(n - 1)] = text;
    }

    // Raw cell content, without any repair.
    const std::string& Cell(int n) const { return values_[static_cast<std::size_t>(n - 1)]; }
    // Cell does no range check, so the parameter's number must lie within the 128 cells.
    const std::string& Cell(Param p) const { return Cell(ParamNumber(p)); }
    void Set(int n, const std::string& text) { SetParamText(n, text); }
    void Set(Param p, const std::string& text) { SetParamText(ParamNumber(p), text); }

private:
    static std::string Default(int n)
    {
        // Built on the first lookup and shared afterwards, so that a repair does not build the
        // whole table again.
        static const std::vector<std::string> d = Defaults();
        return n >= 1 && n <= static_cast<int>(d.size()) ? d[static_cast<std::size_t>(n - 1)] : std::string();
    }
    std::vector<std::string> values_;
};

class RecordingLog : public IEventLog {
public:
    void WriteLog(const std::string& text, int code) override { Lines.emplace_back(text, code); }
    // Text first, then code, in the order of the calls. Tests clear it to look at the lines of one
    // step.
    std::vector<std::pair<std::string, int>> Lines;
};

class EnglishMessages : public IMessages {
public:
    std::string GetMessageText(int k) const override
    {
        // Only these numbers have a text; any other gives an empty string.
        switch (k) {
        case 26:
            return "Reading configuration from the file:";
        case 27:
            return "Reading a structure from the file:";
        case 31:
            return "Parameter value, from 1 to 60";
        default:
            return "";
        }
    }
};

// A state wired to fakes. The screen is a stored picture; no structure or
// matrix file is loaded unless a test installs a loader.
struct Harness {
    Harness()
        : Ctx(S, P)
    {
        Ctx.Log = &Log;
        Ctx.Messages = &Messages;
        Ctx.Screen = &Screen;
        Ctx.ProgramFolder = "/okulon/";
        // Looks at Files when it is called, so a test may add paths after the harness is built.
        // The path must match an entry exactly.
        Ctx.FileExists = [this](const std::string& path) {
            for (const auto& f : Files)
                if (f == path)
                    return true;
            return false;
        };
    }
    // The context and the FileExists lambda point into this object, so a copy would still work on
    // the original's members. Deleting the copy constructor also rules out moves.
    Harness(const Harness&) = delete;

    // Changes made with P.Set reach S only through this call, so set the parameters first.
    ApplyResult Apply(const std::string& configFile = "") { return ApplyConfiguration(Ctx, configFile); }

    TrackerState S;
    FakeParameters P;
    RecordingLog Log;
    EnglishMessages Messages;
    ImageScreenSource Screen;
    std::vector<std::string> Files; // paths that exist
    // Declared last because members are built in this order: S and P must exist when the context
    // is bound to them, and it is destroyed before them.
    EngineContext Ctx;
};

// Copies the live points 1..PointCount into cell k and marks it filled: what
// storing a sample does to the points, without the picture.
inline void FillCellFromLivePoints(TrackerState& s, int k)
{
    // Cells and points both count from 1. Points above PointCount keep what the cell held before.
    SampleCell& cell = s.SampleMatrix[static_cast<std::size_t>(k)];
    for (int p = 1; p <= s.PointCount; ++p)
        cell.Points[static_cast<std::size_t>(p)] = s.Live.Points[static_cast<std::size_t>(p)];
    cell.Filled = true;
}

// Writes r, g, b into the plane cells x0..x1, y0..y1.
inline void PaintPlane(TrackerState& s, int x0, int y0, int x1, int y1, int r, int g, int b)
{
    // Both ends are included: 70, 80, 70, 80 paints exactly one cell, and 0 to 200 paints 201
    // columns. Fields other than the three channels are left alone.
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) {
            PlaneCell& c = s.Plane(x, y);
            c.R = static_cast<std::int16_t>(r);
            c.G = static_cast<std::int16_t>(g);
            c.B = static_cast<std::int16_t>(b);
        }
}

} // namespace okulon::test
