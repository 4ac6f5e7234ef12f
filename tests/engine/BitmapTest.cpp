#include "Bitmap.h"

#include <gtest/gtest.h>

#include <string>

namespace okulon {
namespace {

// The picture as rows of '#' (drawn) and '.' (background), for readable expectations.
std::string Picture(const Bitmap& b, Color drawn)
{
    std::string out;
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x)
            out += b.Pixel(x, y) == drawn ? '#' : '.';
        out += '\n';
    }
    return out;
}

TEST(BitmapTest, RectangleExcludesRightAndBottomEdges)
{
    Bitmap b(6, 5, Black);
    FrameRect(b, 1, 1, 5, 4, White);
    EXPECT_EQ(Picture(b, White), "......\n"
                                 ".####.\n"
                                 ".#..#.\n"
                                 ".####.\n"
                                 "......\n");
}

TEST(BitmapTest, OnePixelHighRectangleIsALine)
{
    Bitmap b(5, 3, Black);
    FrameRect(b, 0, 1, 9, 2, White); // clipped on the right
    EXPECT_EQ(Picture(b, White), ".....\n#####\n.....\n");
}

TEST(BitmapTest, FilledRectangleAndFill)
{
    Bitmap b(4, 4, Black);
    FilledRectangle(b, 0, 0, 4, 4, White, Rgb(1, 2, 3));
    EXPECT_EQ(b.Pixel(0, 0), White);
    EXPECT_EQ(b.Pixel(3, 3), White);
    EXPECT_EQ(b.Pixel(1, 2), Rgb(1, 2, 3));
    FillRect(b, 2, 2, 2, 4, Black); // empty
    EXPECT_EQ(b.Pixel(2, 2), Rgb(1, 2, 3));
}

TEST(BitmapTest, EllipseStaysInsideItsBox)
{
    Bitmap b(12, 12, Black);
    EllipseOutline(b, 2, 2, 10, 10, White);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            if (b.Pixel(x, y) == White) {
                EXPECT_GE(x, 2);
                EXPECT_LE(x, 9);
                EXPECT_GE(y, 2);
                EXPECT_LE(y, 9);
            }
    // It touches all four sides of the box and leaves the centre and corners free.
    EXPECT_EQ(b.Pixel(5, 2), White);
    EXPECT_EQ(b.Pixel(5, 9), White);
    EXPECT_EQ(b.Pixel(2, 5), White);
    EXPECT_EQ(b.Pixel(9, 5), White);
    EXPECT_EQ(b.Pixel(5, 5), Black);
    EXPECT_EQ(b.Pixel(2, 2), Black);
}

TEST(BitmapTest, CopyClipsBothSides)
{
    Bitmap src(3, 3, Rgb(9, 9, 9));
    Bitmap dst(4, 4, White);
    CopyRect(src, 1, 1, 4, 4, dst, 2, 2);
    EXPECT_EQ(dst.Pixel(2, 2), Rgb(9, 9, 9));
    EXPECT_EQ(dst.Pixel(3, 3), Rgb(9, 9, 9));
    EXPECT_EQ(dst.Pixel(1, 1), White);
    CopyRect(src, 2, 2, 2, 2, dst, 0, 0); // reads past src: black
    EXPECT_EQ(dst.Pixel(0, 0), Rgb(9, 9, 9));
    EXPECT_EQ(dst.Pixel(1, 1), Black);
}

// Every pixel of the copy against a pixel-by-pixel reading of the rule:
// source pixels outside src read as black, pixels outside dst are dropped.
TEST(BitmapTest, CopyMatchesPixelRuleForAnyOffsets)
{
    Bitmap src(5, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            src.SetPixel(x, y, Rgb(x + 1, y + 1, 7));
    const struct {
        int sx, sy, w, h, dx, dy;
    } cases[] = {{0, 0, 5, 4, 0, 0}, {-2, -1, 9, 7, 1, 1}, {3, 2, 6, 6, -2, -1}, {0, 0, 0, 3, 1, 1},
                 {0, 0, -4, 3, 1, 1}, {6, 0, 3, 3, 0, 0}, {1, 1, 3, 3, 6, 0}, {1, 1, 30, 30, -20, -20}};
    for (const auto& c : cases) {
        Bitmap dst(6, 5, White);
        CopyRect(src, c.sx, c.sy, c.w, c.h, dst, c.dx, c.dy);
        for (int y = 0; y < dst.Height(); ++y)
            for (int x = 0; x < dst.Width(); ++x) {
                const int i = x - c.dx, j = y - c.dy;
                const bool copied = i >= 0 && i < c.w && j >= 0 && j < c.h;
                const Color want = copied ? src.Pixel(c.sx + i, c.sy + j) : White;
                ASSERT_EQ(dst.Pixel(x, y), want) << c.sx << "," << c.sy << " " << c.w << "x" << c.h << " at "
                                                 << c.dx << "," << c.dy << ": pixel " << x << "," << y;
            }
    }
}

// A 4 x 4 ellipse with a solid brush: a ring of eight pen pixels round a
// 2 x 2 inside; the corners are left alone.
TEST(BitmapTest, FilledEllipseOfFourByFour)
{
    const Color pen = Rgb(1, 1, 1), brush = Rgb(2, 2, 2);
    Bitmap b(6, 6, White);
    FilledEllipse(b, 1, 1, 5, 5, pen, brush);
    const char* expected[] = {"......", "..pp..", ".pbbp.", ".pbbp.", "..pp..", "......"};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const char e = expected[y][x];
            EXPECT_EQ(b.Pixel(x, y), e == 'p' ? pen : e == 'b' ? brush : White) << x << "," << y;
        }
}

} // namespace
} // namespace okulon
