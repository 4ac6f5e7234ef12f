/*
 * Gives the replay tool's input readers good and bad arguments, event scripts, folders and
 * pictures, and checks the values or messages that come back. A reader returns a Result that holds
 * either its value or an InputError; the tests unpack it with ok() where they expect the value and
 * with error() where they expect the message. Picture tests write their files into a temporary
 * folder and measure LoadFramePart against LoadFrame. The screen test needs no files: a function
 * that logs its calls plays the reader, so the parts ImageScreenSource asks for are checked
 * together with the colours it gives.
 */
#include "ReplayInput.h"

#include "ImageScreenSource.h"

#include <QDir>
#include <QFile>
#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <cstdint>
#include <gtest/gtest.h>

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to be in the namespace of
// QString, which is not the global one when Qt is built with its own. With it a failed comparison
// shows readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace okulon::replay {
namespace {

// The reference points into r. In ok(ParseArguments(...)) that is a temporary, gone at the end of
// the statement, so callers copy the value and do not bind a reference to it.
template <class T>
const T& ok(const Result<T>& r)
{
    // ADD_FAILURE records the message but does not stop; std::get then throws on the wrong
    // alternative, which ends the test before it uses a value that is not there.
    if (const auto* e = std::get_if<InputError>(&r))
        ADD_FAILURE() << e->message.toStdString();
    return std::get<T>(r);
}

// Does not fail by itself when there is a value: the placeholder text makes the caller's
// comparison fail and shows up in its output.
template <class T>
QString error(const Result<T>& r)
{
    const auto* e = std::get_if<InputError>(&r);
    return e ? e->message : QStringLiteral("<no error>");
}

TEST(ReplayArguments, OptionsAndFrames)
{
    // Options stand before, between and after the frame arguments here, and the frames must still
    // come out in the order given.
    const Options o = ok(ParseArguments({"--profile", "p.ini", "a.png", "--events", "e.txt", "dir", "--dump-matrix",
        "m.bmp", "--dump-params", "p.txt"}));
    EXPECT_EQ(o.profile, "p.ini");
    EXPECT_EQ(o.events, "e.txt");
    EXPECT_EQ(o.dumpMatrix, "m.bmp");
    EXPECT_EQ(o.dumpParams, "p.txt");
    EXPECT_EQ(o.frameArgs, (QStringList{"a.png", "dir"}));
    EXPECT_EQ(error(ParseArguments({"--profile"})), "--profile needs a file name");
    EXPECT_EQ(error(ParseArguments({"--speed", "a.png"})), "unknown option --speed");
    EXPECT_TRUE(error(ParseArguments({})).startsWith("usage: okulon-replay"));
}

TEST(ReplayArguments, RepeatAndKeysOnly)
{
    const Options o = ok(ParseArguments({"--repeat", "12", "--keys-only", "a.png"}));
    EXPECT_EQ(o.repeat, 12);
    EXPECT_TRUE(o.keysOnly);
    EXPECT_EQ(o.frameArgs, (QStringList{"a.png"}));
    const Options plain = ok(ParseArguments({"a.png"}));
    EXPECT_EQ(plain.repeat, 1);
    EXPECT_FALSE(plain.keysOnly);
    // Zero, a negative number, a word, a missing number and one beyond the range of int all get
    // the same message, so none of them quietly falls back to 1.
    for (const QStringList& bad : {QStringList{"--repeat", "0", "a.png"}, QStringList{"--repeat", "-3", "a.png"},
                                   QStringList{"--repeat", "x", "a.png"}, QStringList{"a.png", "--repeat"},
                                   QStringList{"--repeat", "99999999999", "a.png"}})
        EXPECT_EQ(error(ParseArguments(bad)), "--repeat needs a whole number of at least 1") << bad.join(' ').toStdString();
}

TEST(ReplayFrames, FoldersGiveTheirImagesInByteOrder)
{
    QTemporaryDir dir;
    // The files are empty, so a name alone decides what counts as an image: c.PNG is taken in
    // spite of its capitals, notes.txt is not.
    for (const char* name : {"b.png", "B.png", "a.bmp", "c.PNG", "notes.txt", "ä.png"})
        QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
    // A folder with an image's suffix must not be taken for a frame.
    QDir(dir.path()).mkdir("sub.png");
    const QStringList frames = ok(ExpandFrames({dir.path()}));
    QStringList names;
    for (const QString& f : frames)
        names.append(QFileInfo(f).fileName());
    // Byte order does not depend on the locale: capital B (0x42) comes before a (0x61), and ä,
    // whose UTF-8 form starts with 0xC3, comes last.
    EXPECT_EQ(names, (QStringList{"B.png", "a.bmp", "b.png", "c.PNG", "ä.png"}));
    EXPECT_TRUE(error(ExpandFrames({dir.filePath("missing.png")})).startsWith("no such frame file or folder"));
}

TEST(ReplayFrames, LoadsPixelsAndRefusesBadFiles)
{
    QTemporaryDir dir;
    QImage img(3, 2, QImage::Format_RGB32);
    img.fill(qRgb(10, 20, 30));
    // One odd pixel in the last corner shows up swapped rows, which matters as BMP files usually
    // store the bottom row first. Three different channel values show up swapped red and blue.
    img.setPixel(2, 1, qRgb(255, 0, 7));
    ASSERT_TRUE(img.save(dir.filePath("f.png")));
    ASSERT_TRUE(img.save(dir.filePath("f.bmp")));
    for (const char* name : {"f.png", "f.bmp"}) {
        const Bitmap bmp = ok(LoadFrame(dir.filePath(name)));
        ASSERT_EQ(bmp.Width(), 3);
        EXPECT_EQ(bmp.Pixel(0, 0), Rgb(10, 20, 30));
        EXPECT_EQ(bmp.Pixel(2, 1), Rgb(255, 0, 7));
    }

    QFile garbage(dir.filePath("g.png"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not an image at all");
    garbage.close();
    EXPECT_TRUE(error(LoadFrame(dir.filePath("g.png"))).contains("not a readable"));

    // BMP headers that claim 60000 x 60000 pixels, the largest sides a header
    // can hold, and sides within the limit but more pixels than a picture may
    // have: refused from the header, before any pixel memory is taken.
    for (const auto& [w, h] : {std::pair{60000, 60000}, std::pair{INT32_MAX, INT32_MIN}, std::pair{8192, 8192},
                               std::pair{2048, 2048}}) {
        // A BMP file header of 14 bytes and an info header of 40, with no pixel data behind them.
        QByteArray bmp(54, '\0');
        bmp[0] = 'B';
        bmp[1] = 'M';
        // Copies the number in the machine's own byte order, which is the one BMP wants only on a
        // little-endian machine.
        auto put32 = [&](int at, qint32 v) { memcpy(bmp.data() + at, &v, 4); };
        put32(2, 54);
        put32(10, 54);
        put32(14, 40);
        put32(18, w);
        // A negative height means rows stored from the top down. INT32_MIN is the one height whose
        // sign cannot be turned around in 32 bits.
        put32(22, h);
        bmp[26] = 1;
        bmp[28] = 24;
        // Named by width alone, which is enough as the four widths differ; the checks after the
        // loop open two of these files again by name.
        const QString name = dir.filePath(QStringLiteral("huge%1.bmp").arg(w));
        QFile huge(name);
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        huge.write(bmp);
        huge.close();
        EXPECT_TRUE(error(LoadFrame(name)).startsWith(name + ": ")) << w;
    }
    // Qt's reader gives no size for the first; the second is refused by its own check.
    const QString many = dir.filePath(QStringLiteral("huge8192.bmp"));
    EXPECT_EQ(error(LoadFrame(many)), many + ": image of 8192 x 8192 pixels is too large");
    // Within every limit but without its rows: refused, not made up.
    const QString empty = dir.filePath(QStringLiteral("huge2048.bmp"));
    // 2048 rows of 6144 bytes would be 12582912 bytes, and the file ends after its header. A part
    // of 10 x 10 is refused in the same way.
    EXPECT_TRUE(error(LoadFrame(empty)).contains("is truncated")) << error(LoadFrame(empty)).toStdString();
    EXPECT_TRUE(error(LoadFramePart(empty, 0, 0, 10, 10)).contains("is truncated"));
}

// Pictures of every kind the decoder meets (palette, alpha, grey, 16 bits per
// channel), with a different colour in each pixel.
std::vector<QImage> VariedPictures()
{
    // An odd width makes BMP rows need padding to a multiple of four bytes: 37 bytes in an 8-bit
    // row become 40. A reader that left the padding out would slant the picture.
    QImage rgb(37, 23, QImage::Format_RGB32);
    QImage argb(37, 23, QImage::Format_ARGB32);
    QImage grey(37, 23, QImage::Format_Grayscale8);
    QImage deep(37, 23, QImage::Format_RGBA64);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) {
            // The factors fit the size: 36 * 7 = 252 and 22 * 11 = 242 stay within 255. A larger
            // picture would need smaller ones.
            rgb.setPixel(x, y, qRgb(x * 7, y * 11, (x * y) % 256));
            argb.setPixel(x, y, qRgba(x * 7, y * 11, 255 - x, (x * 13 + y) % 256));
            grey.setPixel(x, y, qRgb((x + y) * 4, (x + y) * 4, (x + y) * 4));
            // The same for 16 bits: 36 * 1771 = 63756 and 22 * 2851 = 62722 stay below 65536.
            deep.setPixelColor(x, y, QColor::fromRgba64(x * 1771, y * 2851, (x * y * 97) % 65536, 65535 - x * 9));
        }
    // The palette holds at most 256 colours for 851 pixels, so this picture's colours may differ
    // from those of rgb.
    return {rgb, argb, grey, deep, rgb.convertToFormat(QImage::Format_Indexed8)};
}

TEST(ReplayFrames, PartsHaveThePixelsOfTheWholeFrame)
{
    QTemporaryDir dir;
    int n = 0;
    for (const QImage& picture : VariedPictures()) {
        for (const char* suffix : {".png", ".bmp"}) {
            const QString file = dir.filePath(QStringLiteral("p%1%2").arg(n++).arg(suffix));
            ASSERT_TRUE(picture.save(file)) << file.toStdString();
            SCOPED_TRACE(file.toStdString());
            // The parts are compared with the loaded file and not with the picture in memory,
            // because saving may already change colours, for example when the format has no room
            // for 16 bits per channel.
            const Bitmap whole = ok(LoadFrame(file));
            ASSERT_EQ(whole.Width(), 37);
            struct Part {
                int left, top, width, height;
            };
            // The whole frame, a part inside it, the single last pixel and the last three rows;
            // all but the second end exactly at the right and bottom edges (36 + 1 = 37, 20 + 3 =
            // 23).
            for (const Part p : {Part{0, 0, 37, 23}, Part{5, 3, 10, 7}, Part{36, 22, 1, 1}, Part{0, 20, 37, 3}}) {
                const Bitmap part = ok(LoadFramePart(file, p.left, p.top, p.width, p.height));
                ASSERT_EQ(part.Width(), p.width);
                ASSERT_EQ(part.Height(), p.height);
                for (int y = 0; y < p.height; ++y)
                    for (int x = 0; x < p.width; ++x)
                        ASSERT_EQ(part.Pixel(x, y), whole.Pixel(p.left + x, p.top + y)) << x << "," << y;
            }
            // Columns 30 to 37 are one more than the picture has, as its last is 36. Such a part
            // is refused, not cut to fit.
            EXPECT_TRUE(error(LoadFramePart(file, 30, 0, 8, 1)).startsWith(file + ": "));
        }
    }
}

// A frame shown on the stored-image screen is read part by part: the screen
// gives exactly what a whole picture in memory gives, and holds only the part
// that was grabbed.
TEST(ReplayScreen, HoldsOnlyThePartGrabbedAndGivesTheSamePixels)
{
    Bitmap picture(300, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            picture.SetPixel(x, y, Rgb(x % 256, y, (x * y) % 256));
    ImageScreenSource whole(picture);
    ImageScreenSource onDemand;
    struct Read {
        int left, top, width, height;
        bool operator==(const Read&) const = default;
    };
    std::vector<Read> reads;
    // The reader sets the size of part itself and returns nothing on success, or an error text.
    // Every call is logged first, so reads shows exactly which rectangles the screen asked for.
    const auto reader = [&](int l, int t, int w, int h, Bitmap& part) -> std::optional<std::string> {
        reads.push_back({l, t, w, h});
        part.SetSize(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                part.SetPixel(x, y, picture.Pixel(l + x, t + y));
        return std::nullopt;
    };
    ASSERT_FALSE(onDemand.ShowPicture(300, 200, reader));
    EXPECT_EQ(reads, (std::vector<Read>{{0, 0, 1, 1}})); // nothing grabbed yet: the first pixel proves the file

    // The rows build on each other and must keep their order: the second and third cause no read
    // only because the first one's part is still held. Grabs over an edge read just what lies in
    // the picture: 280 + 20 = 300 and 190 + 10 = 200, or from -5, -6 the 5 x 4 pixels at the
    // corner.
    struct Grab {
        const char* name;
        int left, top, width, height;
        std::vector<Read> reads; // reads this grab causes
    } grabs[] = {
        {"inside", 170, 75, 40, 30, {{170, 75, 40, 30}}},
        {"the same again", 170, 75, 40, 30, {}},
        {"inside the part held", 180, 80, 10, 10, {}},
        {"over the bottom right corner", 280, 190, 40, 30, {{280, 190, 20, 10}}},
        {"over the top left corner", -5, -6, 10, 10, {{0, 0, 5, 4}}},
        {"wholly outside", 400, 10, 20, 20, {}},
    };
    for (const Grab& g : grabs) {
        SCOPED_TRACE(g.name);
        reads.clear();
        std::vector<Color> expected, got;
        whole.Grab(g.left, g.top, g.width, g.height, expected);
        onDemand.Grab(g.left, g.top, g.width, g.height, got);
        // This covers the pixels beyond the picture too: both screens must fill them alike.
        EXPECT_EQ(got, expected);
        EXPECT_EQ(reads, g.reads);
    }

    // The next frame: the part of the last grab inside it is read at once.
    reads.clear();
    ASSERT_FALSE(onDemand.ShowPicture(300, 200, reader));
    // The last grab lay wholly outside and left no part of its own, so the one from the top left
    // corner is still the part that counts.
    EXPECT_EQ(reads, (std::vector<Read>{{0, 0, 5, 4}}));

    // A read that fails is found when the frame is shown, or after a grab
    // that needed it: the grab gives black and the error is reported once.
    const auto failing = [](int, int, int, int, Bitmap&) -> std::optional<std::string> { return "gone"; };
    EXPECT_EQ(onDemand.ShowPicture(300, 200, failing), std::optional<std::string>("gone"));
    bool gone = false;
    // The screen keeps this function and calls it again from Grab, so what it captures has to
    // outlive the screen's use of it. While gone is false, showing the picture succeeds.
    ASSERT_FALSE(onDemand.ShowPicture(300, 200, [&](int l, int t, int w, int h, Bitmap& part) {
        return gone ? std::optional<std::string>("gone") : reader(l, t, w, h, part);
    }));
    gone = true;
    std::vector<Color> got;
    // This has to lie outside the 5 x 4 corner already held; a grab within it would need no read
    // and so meet no error.
    onDemand.Grab(100, 100, 4, 4, got);
    EXPECT_EQ(got, std::vector<Color>(16, Black));
    EXPECT_EQ(onDemand.TakeReadError(), std::optional<std::string>("gone"));
    EXPECT_FALSE(onDemand.TakeReadError());
}

TEST(ReplayEvents, ParsesEveryVerb)
{
    const auto events = ok(ParseEvents("# comment\n\n0 idle\n0 click right 70 80\r\n1 arm 5\n2 startstop\n"
                                       "3 calibrate\n4 f11\n5 weights\n6 set 101 My  Keyboard \n7 set 115\n"
                                       "8 apply\n9 structure /x/my structure.dat\n10 load-matrix m\n"
                                       "11 save-matrix out\n12 clear-matrix\n13 guard HoldMs  400 \n14 pausekey\n"
                                       "15 check 4294967295\n16 check-end\n",
        "e.txt"));
    ASSERT_EQ(events.size(), 18u);
    EXPECT_EQ(events[1].verb, Verb::Click);
    EXPECT_EQ(events[1].button, Button::Right);
    EXPECT_EQ(events[1].x, 70);
    EXPECT_EQ(events[1].y, 80);
    EXPECT_EQ(events[1].line, 4);
    EXPECT_EQ(events[2].number, 5);
    EXPECT_EQ(events[7].verb, Verb::Set);
    EXPECT_EQ(events[7].number, 101);
    // Only the one space after the number is a separator; inner and trailing spaces belong to the
    // value. A set with nothing after its number is accepted and gives an empty text.
    EXPECT_EQ(events[7].text, "My  Keyboard ");
    EXPECT_EQ(events[8].text, "");
    EXPECT_EQ(events[10].text, "/x/my structure.dat");
    EXPECT_EQ(events[13].verb, Verb::ClearMatrix);
    EXPECT_EQ(events[13].frame, 12);
    EXPECT_EQ(events[14].verb, Verb::Guard);
    EXPECT_EQ(events[14].text, "HoldMs");
    // Of the two spaces after the name, one separates and the other stays in the value, as does
    // the trailing one.
    EXPECT_EQ(events[14].value, " 400 ");
    EXPECT_EQ(events[15].verb, Verb::PauseKey);
    EXPECT_EQ(events[16].verb, Verb::Check);
    // The largest 32-bit unsigned number, which a signed int could not hold; the next one up is
    // among the refused lines of the following test.
    EXPECT_EQ(events[16].seed, 4294967295u);
    EXPECT_EQ(events[17].verb, Verb::CheckEnd);
}

TEST(ReplayEvents, BadLinesNameFileAndLine)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"0 jump", "e.txt:1: unknown verb \"jump\""},
        {"\nx startstop", "e.txt:2: bad frame number \"x\""},
        {"-1 startstop", "e.txt:1: bad frame number \"-1\""},
        {"3 idle", "e.txt:1: idle is only for frame 0"},
        {"0 click up 1 2", "e.txt:1: unknown mouse button \"up\""},
        {"0 click left 1", "e.txt:1: click takes left|right|middle X Y"},
        {"0 click left 1 y", "e.txt:1: click needs whole-number coordinates"},
        {"0 arm", "e.txt:1: arm takes a cell number"},
        {"0 set x 1", "e.txt:1: set takes a parameter number and a value"},
        {"0 startstop now", "e.txt:1: startstop takes no arguments"},
        {"0 guard", "e.txt:1: guard takes a setting of the [Okulon] section and a value"},
        {"0 pausekey F12", "e.txt:1: pausekey takes no arguments"},
        {"0 check", "e.txt:1: check takes the seed of the prompts' order, a whole number from 0 to 4294967295"},
        {"0 check -3", "e.txt:1: check takes the seed of the prompts' order, a whole number from 0 to 4294967295"},
        {"0 check 4294967296", "e.txt:1: check takes the seed of the prompts' order, a whole number from 0 to 4294967295"},
        {"0 check-end now", "e.txt:1: check-end takes no arguments"},
        {"0 structure", "e.txt:1: structure needs a path"},
        {"0 load-matrix   ", "e.txt:1: load-matrix needs a path"},
        {"7", "e.txt:1: expected FRAME VERB ARGS..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(error(ParseEvents(c.text, "e.txt")), c.message) << c.text;
}

// The file is read up to its cap whatever it claims: a device that never ends
// is refused instead of filling the memory.
TEST(ReplayEvents, FilesThatAreNotEventsAreRefused)
{
    QTemporaryDir dir;
    QFile binary(dir.filePath("nul.txt"));
    ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
    // The length is given because the text has a zero byte at its end: 12 characters and the zero
    // make 13. Without it QByteArray would stop before the zero and the file would be plain text.
    binary.write(QByteArray("0 startstop\n\0", 13));
    binary.close();
    // The device holds only zero bytes, so this message also shows that the size is judged before
    // the content. The test needs a system that has /dev/zero.
    EXPECT_EQ(error(ReadEvents("/dev/zero")), "/dev/zero: the events file is too large");
    EXPECT_EQ(error(ReadEvents(dir.filePath("missing.txt"))), dir.filePath("missing.txt") + ": cannot read the events file");
    EXPECT_EQ(error(ReadEvents(dir.filePath("nul.txt"))), dir.filePath("nul.txt") + ": not a text file");
}

} // namespace
} // namespace okulon::replay
