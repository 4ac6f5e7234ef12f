/*
 * Exercises the structure loader by writing small text files into a temporary folder, loading them
 * and comparing the resulting tracker state with hand-worked values. The fixture applies a
 * configuration first, because the loader judges points against the sample size held in that
 * state. Most tests call LoadStructureFile directly, while later ones go through
 * LocateStructureFile or a full Apply, so path lookup and error reporting are covered too. Cells
 * marked as filled are sampled again from the matrix bitmap on a load, which is why some tests
 * paint that bitmap beforehand.
 */
#include "TestSupport.h"

#include "Capture.h"
#include "SampleMatrix.h"
#include "ConfigurationFiles.h"
#include "StructureFile.h"

#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <fstream>

namespace okulon {
namespace {

using test::Harness;
namespace fs = std::filesystem;

class StructureFileTest : public ::testing::Test {
protected:
    static constexpr int ScreenSidePx = 1000;

    void SetUp() override
    {
        // The test name keeps the folders of different tests apart. In parameterized tests that
        // name contains a slash, so the path gains a level and create_directories is needed to
        // make it.
        dir_ = fs::temp_directory_path() /
               ("okulon-structure-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(dir_);
        // The trailing slash matters because file names are appended to ProgramFolder by plain
        // concatenation.
        h.Ctx.ProgramFolder = dir_.string() + "/";
        h.Ctx.FileExists = {}; // the real file system
        // A screen to copy from: loading a structure shows it on a fresh frame.
        h.Screen.Screen().SetSize(ScreenSidePx, ScreenSidePx, Black);
        // A fatal failure here makes GoogleTest skip the test body, so no test runs on a state
        // without a configuration.
        ASSERT_TRUE(h.Apply().Ok());
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& content)
    {
        const fs::path p = dir_ / name;
        // Binary mode keeps carriage returns and NUL bytes as given. The temporary stream closes
        // at the end of this statement, so the content is on disk before the path is returned.
        // Writing the same name again replaces the file.
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
    // Points are numbered from 1 in file order. Slot 0 exists in the table but holds no point from
    // the file.
    const SamplePoint& Point(int i) { return h.S.Live.Points[static_cast<std::size_t>(i)]; }

    Harness h;
    fs::path dir_;
};

TEST_F(StructureFileTest, LoadsPointsAndMarksThoseOutsideTheSample)
{
    // 120 x 60 sample: dx 60 is on the edge, 61 beyond it.
    const std::string path = Write("s.dat", "4\n0 0 10\n-20 5 20\n60 30 20\n61 0 20\n");
    // The loader returns an optional error text, so a false result means success.
    ASSERT_FALSE(LoadStructureFile(h.Ctx, path));
    EXPECT_EQ(h.S.PointCount, 4);
    EXPECT_EQ(h.S.MaxPoints, 4);
    EXPECT_EQ(h.S.Live.Count, 4);
    // Four points plus the unused slot 0. The tables of the matrix cells are resized along with
    // the live one, even for cells that are not filled.
    EXPECT_EQ(h.S.Live.Points.size(), 5u);
    EXPECT_EQ(h.S.SampleMatrix[16].Points.size(), 5u);
    EXPECT_EQ(Point(2).Dx, -20);
    EXPECT_EQ(Point(2).Dy, 5);
    EXPECT_EQ(Point(3).Tolerance, 20);
    // The file gives 20 here, but dx 61 exceeds half of 120, so the loader replaces the tolerance
    // with 999, the mark of an excluded point.
    EXPECT_EQ(Point(4).Tolerance, 999);
    EXPECT_EQ(h.P.Cell(Param::StructureFile), path);
    ASSERT_EQ(h.Log.Lines.size(), 1u);
    EXPECT_EQ(h.Log.Lines[0].first, "Reading a structure from the file:" + path);
}

TEST_F(StructureFileTest, OnOddSampleSidesAPointHalfAPixelPastTheEdgeIsExcluded)
{
    // A 121 x 61 sample reaches 60.5 pixels left and right of its centre and
    // 30.5 above and below.
    h.P.Set(Param::SampleWidth, "121");
    h.P.Set(Param::SampleHeight, "61");
    // Set changes only the parameter. Apply carries the new size into the state, so it has to run
    // before the load.
    ASSERT_TRUE(h.Apply().Ok());
    struct Case {
        // The limit must not be rounded up: with 61 instead of 60.5, the points at dx 61 and -61
        // would count as inside.
        int dx, dy;
        bool excluded;
    } const cases[] = {
        {60, 30, false}, {-60, -30, false}, {61, 0, true}, {-61, 0, true}, {0, 31, true}, {0, -31, true},
    };
    std::string text = std::to_string(std::size(cases)) + "\n";
    for (const Case& c : cases)
        text += std::to_string(c.dx) + " " + std::to_string(c.dy) + " 20\n";
    ASSERT_FALSE(LoadStructureFile(h.Ctx, Write("odd.dat", text)));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::to_string(cases[i].dx) + "," + std::to_string(cases[i].dy));
        EXPECT_EQ(Point(static_cast<int>(i) + 1).Tolerance, cases[i].excluded ? 999 : 20);
    }
}

struct TextCase {
    const char* name;
    const char* text;
    int count;
    // May list fewer points than count, since the test checks just the ones given here.
    std::vector<std::array<int, 3>> points; // the first points expected
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in its messages
// instead of a dump of the object.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class StructureTextTest : public StructureFileTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(StructureTextTest, Layouts)
{
    const TextCase& c = GetParam();
    ASSERT_FALSE(LoadStructureFile(h.Ctx, Write("s.dat", c.text)));
    ASSERT_EQ(h.S.PointCount, c.count);
    for (std::size_t i = 0; i < c.points.size(); ++i) {
        EXPECT_EQ(Point(static_cast<int>(i) + 1).Dx, c.points[i][0]) << i;
        EXPECT_EQ(Point(static_cast<int>(i) + 1).Dy, c.points[i][1]) << i;
        EXPECT_EQ(Point(static_cast<int>(i) + 1).Tolerance, c.points[i][2]) << i;
    }
}

// The loader reads a stream of numbers, not lines, once the first line is done. A file that ends
// early still yields the announced count, with missing values read as 0: "2" followed by one point
// gives a second point of 0, 0, 0. A tolerance of 999 written in the file is kept even for a point
// inside the sample.
INSTANTIATE_TEST_SUITE_P(
    Files, StructureTextTest,
    ::testing::Values(
        TextCase{"FreeTextAfterN", "3 points, made by hand\n0 0 10\n-20 5 20\n20 5 20\n", 3, {{0, 0, 10}, {-20, 5, 20}}},
        TextCase{"ShortFile", "2\n5 5 10\n", 2, {{5, 5, 10}, {0, 0, 0}}},
        TextCase{"NumbersSpreadOverLines", "2\n5 5 10 -5 -5 10\n", 2, {{5, 5, 10}, {-5, -5, 10}}},
        // Everything after N on the first line is skipped, numbers included.
        TextCase{"NumbersOnTheFirstLineAreSkipped", "1 7 7 7\n1 2 3\n", 1, {{1, 2, 3}}},
        TextCase{"WindowsLineEndsAndTabs", "2\r\n1\t2\t3\r\n+4 -5 6\r\n", 2, {{1, 2, 3}, {4, -5, 6}}},
        TextCase{"TrailingNumber", "1\n1 2 3\n77 anything\nnot read\n", 1, {{1, 2, 3}}},
        TextCase{"ToleranceFromTheFile", "1\n1 1 999\n", 1, {{1, 1, 999}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StructureFileTest, OnlyTheFirstHundredPointsAreKept)
{
    std::string text = "150\n";
    // The remainder keeps dx between 0 and 49, inside the half width of 60, so no tolerance is
    // replaced by 999. Each tolerance equals the point's position in the file, which lets the last
    // check prove that point 100 is the hundredth one read.
    for (int i = 1; i <= 150; ++i)
        text += std::to_string(i % 50) + " 0 " + std::to_string(i) + "\n";
    ASSERT_FALSE(LoadStructureFile(h.Ctx, Write("big.dat", text)));
    EXPECT_EQ(h.S.PointCount, 100);
    EXPECT_EQ(h.S.MaxPoints, 100);
    EXPECT_EQ(h.S.Live.Count, 100);
    EXPECT_EQ(Point(100).Tolerance, 100);
}

TEST_F(StructureFileTest, NoPositiveCountMeansNoStructure)
{
    // Loaded first so that the zero count has points to clear. The tables keep their size of 2
    // afterwards, so Point(1) can still be read and must have gone from 1 back to 0.
    ASSERT_FALSE(LoadStructureFile(h.Ctx, Write("a.dat", "2\n1 1 1\n2 2 2\n")));
    ASSERT_FALSE(LoadStructureFile(h.Ctx, Write("zero.dat", "0\n")));
    EXPECT_EQ(h.S.PointCount, 0);
    EXPECT_EQ(h.S.Live.Count, 0);
    EXPECT_EQ(h.S.MaxPoints, 2);
    EXPECT_EQ(Point(1).Dx, 0);
    ASSERT_FALSE(LoadStructureFile(h.Ctx, Write("neg.dat", "-5\n")));
    EXPECT_EQ(h.S.Live.Count, 0);
}

// A file with N = 0 while cells hold samples: no structure is loaded, and
// the filled cells keep their pictures and flags and are re-taken with the
// built-in pattern. The point tables keep the size the previous structure
// gave them, so the pattern is cut to that many points.
TEST_F(StructureFileTest, ZeroCountRetakesFilledCellsWithThePattern)
{
    // Cells lie side by side in the bitmap, so cell 2 starts at x = w. With a width of 120, red
    // runs from 120 to 180 and blue from 180 to 240. Painting does not mark the cell, so Filled is
    // set by hand.
    const auto paintCell2 = [](TrackerState& s) {
        const int w = s.SampleWidth, hh = s.SampleHeight;
        FillRect(s.MatrixBitmap, w, 0, w + w / 2, hh, Rgb(255, 0, 0));
        FillRect(s.MatrixBitmap, w + w / 2, 0, 2 * w, hh, Rgb(0, 0, 255));
        s.SampleMatrix[2].Filled = true;
    };
    ASSERT_FALSE(LoadStructureFile(h.Ctx, Write("s.dat", "2\n-30 0 10\n30 0 10\n")));
    paintCell2(h.S);
    const int maxPoints = h.S.MaxPoints;
    ASSERT_FALSE(LoadStructureFile(h.Ctx, Write("zero.dat", "0\n")));

    // The same cell re-taken with the pattern, without any structure file.
    Harness reference;
    reference.Ctx.ProgramFolder = h.Ctx.ProgramFolder;
    ASSERT_TRUE(reference.Apply().Ok());
    // The reference never loads a file, so its tables are sized by hand to two points plus slot 0
    // before the pattern is taken. The assign resets every cell, so painting and marking cell 2
    // must follow it.
    reference.S.MaxPoints = maxPoints;
    ResizePoints(reference.S.Live, maxPoints + 1);
    const SampleCell empty{false, std::vector<SamplePoint>(static_cast<std::size_t>(maxPoints) + 1)};
    reference.S.SampleMatrix.assign(h.S.SampleMatrix.size(), empty);
    paintCell2(reference.S);
    RecomputeCell(reference.Ctx, 2, RecomputeMode::DefaultPattern);

    EXPECT_EQ(h.S.MaxPoints, maxPoints);
    // The count is 2 and not 0 because retaking the filled cell sets it from the pattern, cut to
    // the table size. Without filled cells a zero count leaves it at 0.
    EXPECT_EQ(h.S.PointCount, 2);
    EXPECT_TRUE(h.S.SampleMatrix[2].Filled);
    EXPECT_FALSE(h.S.SampleMatrix[1].Filled);
    ASSERT_EQ(h.S.SampleMatrix[2].Points.size(), reference.S.SampleMatrix[2].Points.size());
    for (std::size_t p = 1; p < h.S.SampleMatrix[2].Points.size(); ++p)
        EXPECT_EQ(h.S.SampleMatrix[2].Points[p], reference.S.SampleMatrix[2].Points[p]) << p;
    EXPECT_NE(h.S.SampleMatrix[2].Points[1].Dx, -30); // not the points of the previous structure
    EXPECT_EQ(h.S.PointCount, reference.S.PointCount);
    EXPECT_EQ(h.S.Live.Count, reference.S.Live.Count);
}

struct BadCase {
    const char* name;
    // A std::string, unlike the pointer in TextCase, can carry NUL bytes within the text.
    std::string text;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadStructureTest : public StructureFileTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadStructureTest, ErrorLeavesThePreviousStructure)
{
    ASSERT_FALSE(LoadStructureFile(h.Ctx, Write("good.dat", "2\n1 2 3\n4 5 6\n")));
    // Set so that a loader which cleared cells before it had read the whole file would be caught.
    h.S.SampleMatrix[1].Filled = true;
    const auto err = LoadStructureFile(h.Ctx, Write("bad.dat", GetParam().text));
    ASSERT_TRUE(err.has_value());
    EXPECT_NE(err->find("bad.dat"), std::string::npos) << *err;
    EXPECT_EQ(h.S.PointCount, 2);
    EXPECT_EQ(h.S.MaxPoints, 2);
    EXPECT_EQ(h.S.Live.Points.size(), 3u);
    EXPECT_EQ(h.S.Live.Count, 2);
    EXPECT_EQ(Point(2).Dx, 4);
    EXPECT_TRUE(h.S.SampleMatrix[1].Filled);
}

// The count and the number after the last point must fit 16 signed bits, so 40000 fails against
// 32767, while point values have 32 bits and 3000000000 fails against 2147483647. The texts with
// NUL bytes pass their length, 16 and 9, because construction from a bare literal would stop at
// the first NUL.
INSTANTIATE_TEST_SUITE_P(
    Files, BadStructureTest,
    ::testing::Values(BadCase{"NotAnInteger", "2\n1 2 x\n4 5 6\n"}, BadCase{"Decimal", "1\n1.5 2 3\n"},
                      BadCase{"CountBeyond16Bits", "40000\n"}, BadCase{"HugeCount", "1000000000\n1 2 3\n"},
                      BadCase{"ValueBeyond32Bits", "1\n1 2 3000000000\n"},
                      BadCase{"LastNumberBeyond16Bits", "1\n1 2 3\n40000\n"},
                      BadCase{"HexNumber", "1\n$10 2 3\n"},
                      BadCase{"Binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
                      BadCase{"NulInsideANumber", std::string("1\n1\0 2 3\n", 9)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StructureFileTest, MissingFileIsAnError)
{
    const auto err = LoadStructureFile(h.Ctx, (dir_ / "none.dat").string());
    ASSERT_TRUE(err.has_value());
    // The parameter takes the requested path even though the load failed.
    EXPECT_EQ(h.P.Cell(Param::StructureFile), (dir_ / "none.dat").string());
}

TEST_F(StructureFileTest, LocateTriesTheCandidatesInOrder)
{
    // Nothing exists: no structure, and the path names the last candidate.
    EXPECT_FALSE(LocateStructureFile(h.Ctx));
    EXPECT_EQ(h.S.StructurePath, h.Ctx.ProgramFolder + "default_sko.dat");
    EXPECT_EQ(h.S.PointCount, 0);

    Write("default_sko.dat", "1\n0 0 5\n");
    EXPECT_FALSE(LocateStructureFile(h.Ctx));
    EXPECT_EQ(h.S.PointCount, 1);

    // Every file in this test has a different number of points, so PointCount tells which one was
    // loaded. The fallback file still exists here, which shows that the configured path goes
    // first.
    const std::string absolute = Write("elsewhere.dat", "2\n0 0 5\n1 1 5\n");
    h.P.Set(Param::StructureFile, absolute);
    EXPECT_FALSE(LocateStructureFile(h.Ctx));
    EXPECT_EQ(h.S.StructurePath, absolute);
    EXPECT_EQ(h.S.PointCount, 2);

    Write("Okulon.dat", "3\n0 0 5\n1 1 5\n2 2 5\n");
    // A bare name is resolved against ProgramFolder, where Write has put the file.
    h.P.Set(Param::StructureFile, "Okulon.dat");
    EXPECT_FALSE(LocateStructureFile(h.Ctx));
    EXPECT_EQ(h.S.PointCount, 3);
}

TEST_F(StructureFileTest, ApplyConfigurationLoadsTheStructureThroughItsLoader)
{
    Write("Okulon.dat", "3\n0 0 5\n1 1 5\n2 2 5\n");
    ConfigurationFiles files([] { return std::string(); });
    // The context holds the address of a local object, so every Apply that uses it must run before
    // this test body ends.
    h.Ctx.Files = &files;
    ASSERT_TRUE(h.Apply().Ok());
    EXPECT_EQ(h.S.MaxPoints, 3);
    EXPECT_EQ(h.S.PointCount, 3);
    EXPECT_EQ(h.S.SampleMatrix[16].Points.size(), 4u);
    // A bad file reports its error and the configuration goes on.
    Write("Okulon.dat", "3\n0 0 5\n1 x 5\n");
    // Changed together with the bad file, so the key binding shows whether the second Apply
    // carried on after the structure error.
    h.P.Set(Param::Row0Key, "65 3");
    const ApplyResult r = h.Apply();
    EXPECT_EQ(r.Errors.size(), 1u);
    EXPECT_EQ(h.S.RowKeys[0], (KeyAction{65, 3}));
}

TEST_F(StructureFileTest, FilledCellsAreRetakenFromTheirPictures)
{
    // Cell 2 holds a picture: red left half, blue right half.
    const int w = h.S.SampleWidth, hh = h.S.SampleHeight;
    FillRect(h.S.MatrixBitmap, w, 0, w + w / 2, hh, Rgb(255, 0, 0));
    FillRect(h.S.MatrixBitmap, w + w / 2, 0, 2 * w, hh, Rgb(0, 0, 255));
    h.S.SampleMatrix[2].Filled = true;
    // The cell must be painted and marked before this load, which samples it. Its centre is at x =
    // 180 for a width of 120, so dx -30 reads x = 150 in the red half and dx 30 reads x = 210 in
    // the blue half.
    ASSERT_FALSE(LoadStructureFile(h.Ctx, Write("s.dat", "2\n-30 0 10\n30 0 10\n")));
    EXPECT_TRUE(h.S.SampleMatrix[2].Filled);
    const auto& cell = h.S.SampleMatrix[2].Points;
    EXPECT_EQ(cell[1].Dx, -30);
    EXPECT_EQ(cell[1].R, 255);
    EXPECT_EQ(cell[1].B, 0);
    EXPECT_EQ(cell[2].R, 0);
    EXPECT_EQ(cell[2].B, 255);
    EXPECT_FALSE(h.S.SampleMatrix[1].Filled);
}

} // namespace
} // namespace okulon
