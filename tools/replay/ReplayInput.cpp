/*
 * Turns the replay's command line, frame files and events text into checked values, and hands a
 * failure back as an InputError with a text for the user. ParseArguments separates options from
 * frame arguments, and ExpandFrames makes the list of image files from the latter. LoadFrame and
 * LoadFramePart both decode through decodeFrame, but only LoadFrame looks at the header first.
 * Events go from ReadEvents, which limits the file's size, to ParseEvents, which gives up at the
 * first bad line.
 */
#include "ReplayInput.h"

#include "BoundedFile.h"
#include "ImageFiles.h"
#include "Numbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>

#include <algorithm>

namespace okulon::replay {

namespace {

// A whole number of an events line (the words are split at blanks already).
std::optional<int> wholeNumber(const QString& s)
{
    return ParseInt32(s.toStdString());
}

} // namespace

// Options and frames may be mixed, and a repeated option overwrites the earlier value. A word that
// starts with two dashes is never taken as a frame, so such a file needs a path in front, like
// ./--a.png.
Result<Options> ParseArguments(const QStringList& args)
{
    Options o;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // Stays null unless the word is an option with a file name, which lets the four of them
        // share one check for the missing value.
        QString* target = nullptr;
        if (a == QLatin1String("--profile"))
            target = &o.profile;
        else if (a == QLatin1String("--events"))
            target = &o.events;
        else if (a == QLatin1String("--dump-matrix"))
            target = &o.dumpMatrix;
        else if (a == QLatin1String("--dump-params"))
            target = &o.dumpParams;
        if (target) {
            if (i + 1 >= args.size())
                return InputError{a + QStringLiteral(" needs a file name")};
            *target = args.at(++i);
            continue;
        }
        if (a == QLatin1String("--repeat")) {
            // The bound is tested before at(), so a trailing --repeat gives the message below
            // instead of reading past the list.
            const auto times = i + 1 < args.size() ? wholeNumber(args.at(i + 1)) : std::nullopt;
            if (!times || *times < 1)
                return InputError{QStringLiteral("--repeat needs a whole number of at least 1")};
            o.repeat = *times;
            ++i;
            continue;
        }
        if (a == QLatin1String("--keys-only")) {
            o.keysOnly = true;
            continue;
        }
        if (a.startsWith(QLatin1String("--")))
            return InputError{QStringLiteral("unknown option ") + a};
        o.frameArgs.append(a);
    }
    // Checked last, so a mistake in an option is reported before the missing frames.
    if (o.frameArgs.isEmpty())
        return InputError{QStringLiteral(
            "usage: okulon-replay [--profile FILE] [--events FILE] [--dump-matrix FILE] [--dump-params FILE] "
            "[--repeat N] [--keys-only] FRAME...")};
    return o;
}

// Keeps the order of the arguments and sorts only within a folder. Subfolders are not entered,
// duplicates stay, and a folder without images adds nothing, so the list can be empty.
Result<QStringList> ExpandFrames(const QStringList& frameArgs)
{
    QStringList frames;
    for (const QString& a : frameArgs) {
        const QFileInfo info(a);
        if (info.isDir()) {
            QStringList names;
            for (const QString& name : QDir(a).entryList(QDir::Files)) {
                // Lower case is used for the comparison only; the list keeps the name as the file
                // system has it.
                const QString lower = name.toLower();
                if (lower.endsWith(QLatin1String(".png")) || lower.endsWith(QLatin1String(".bmp")))
                    names.append(name);
            }
            // Byte-wise order of the UTF-8 names.
            std::sort(names.begin(), names.end(),
                [](const QString& l, const QString& r) { return l.toUtf8() < r.toUtf8(); });
            for (const QString& name : names)
                frames.append(QDir(a).filePath(name));
        } else if (info.isFile()) {
            // A file named directly is taken whatever its extension; whether it is an image shows
            // when it is read.
            frames.append(a);
        } else {
            return InputError{QStringLiteral("no such frame file or folder: ") + a};
        }
    }
    return frames;
}

// Reads the header without decoding pixels. The size is optional and is written only on success.
std::optional<InputError> CheckFrame(const QString& file, QSize* size)
{
    QImageReader reader(file);
    if (!reader.canRead())
        return InputError{file + QStringLiteral(": not a readable PNG or BMP image")};
    const QSize header = reader.size();
    // A format that cannot tell its size beforehand gives an invalid QSize, which passes here and
    // is handed on as it is. The product is formed in 64 bits, since two int sides can exceed an
    // int.
    if (header.isValid()
        && (header.width() > MaxFrameSide || header.height() > MaxFrameSide
            || static_cast<long long>(header.width()) * header.height() > MaxImagePixels))
        return InputError{file + QStringLiteral(": image of %1 x %2 pixels is too large").arg(header.width()).arg(header.height())};
    if (size)
        *size = header;
    return std::nullopt;
}

namespace {

// No part means the whole image. The file name is put in front of the decoder's message.
Result<Bitmap> decodeFrame(const QString& file, const std::optional<ImageRect>& part)
{
    Bitmap bmp;
    if (auto error = DecodeImage(file.toStdString(), ImageFormat::Any, bmp, part))
        return InputError{file + QStringLiteral(": ") + QString::fromStdString(*error)};
    return bmp;
}

} // namespace

Result<Bitmap> LoadFrame(const QString& file)
{
    // The header comes first, so an image that is too large is refused before memory is taken for
    // its pixels.
    if (auto error = CheckFrame(file))
        return *error;
    return decodeFrame(file, std::nullopt);
}

// Does not call CheckFrame, so a caller that wants the header tested has to do that first.
Result<Bitmap> LoadFramePart(const QString& file, int left, int top, int width, int height)
{
    return decodeFrame(file, ImageRect{left, top, width, height});
}

// All or nothing: the first bad line ends the parse and no events are returned. Events keep the
// order of the file, and frame numbers need not rise. The file name serves only for messages.
Result<std::vector<Event>> ParseEvents(const QString& text, const QString& fileName)
{
    std::vector<Event> events;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        // Files with CRLF line ends leave a carriage return here, which would otherwise become
        // part of a value, as values are not trimmed.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        // A # opens a comment only as the first character after blanks; further on it belongs to
        // the arguments.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        // Skipped lines count too, so the number matches what an editor shows.
        const int lineNo = static_cast<int>(i + 1);
        auto fail = [&](const QString& why) {
            return InputError{QStringLiteral("%1:%2: %3").arg(fileName).arg(lineNo).arg(why)};
        };

        // FRAME and VERB, then the rest of the line as it stands.
        static const QRegularExpression head(QStringLiteral("^\\s*(\\S+)\\s+(\\S+)(?:\\s(.*))?$"));
        const auto m = head.match(line);
        if (!m.hasMatch())
            return fail(QStringLiteral("expected FRAME VERB ARGS..."));
        const auto frame = wholeNumber(m.captured(1));
        if (!frame || *frame < 0)
            return fail(QStringLiteral("bad frame number \"%1\"").arg(m.captured(1)));
        const QString verb = m.captured(2);
        const QString rest = m.captured(3);
        // The split words serve verbs with a fixed number of arguments. Verbs with free text use
        // rest, where inner blanks survive.
        const QStringList args = rest.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);

        Event e;
        e.frame = *frame;
        e.line = lineNo;
        // This helper and the next return nullopt on success and set the verb only then.
        auto noArgs = [&](Verb v) -> std::optional<InputError> {
            if (!args.isEmpty())
                return fail(verb + QStringLiteral(" takes no arguments"));
            e.verb = v;
            return std::nullopt;
        };
        auto pathArg = [&](Verb v) -> std::optional<InputError> {
            if (rest.trimmed().isEmpty())
                return fail(verb + QStringLiteral(" needs a path"));
            e.verb = v;
            // Blanks around the path are dropped, those inside it are kept.
            e.text = rest.trimmed();
            return std::nullopt;
        };
        std::optional<InputError> error;
        if (verb == QLatin1String("idle")) {
            error = noArgs(Verb::Idle);
            // The error from noArgs goes first, so this test must not overwrite it.
            if (!error && e.frame != 0)
                error = fail(QStringLiteral("idle is only for frame 0"));
        } else if (verb == QLatin1String("click")) {
            if (args.size() != 3)
                return fail(QStringLiteral("click takes left|right|middle X Y"));
            if (args[0] == QLatin1String("left"))
                e.button = Button::Left;
            else if (args[0] == QLatin1String("right"))
                e.button = Button::Right;
            else if (args[0] == QLatin1String("middle"))
                e.button = Button::Middle;
            else
                return fail(QStringLiteral("unknown mouse button \"%1\"").arg(args[0]));
            const auto x = wholeNumber(args[1]);
            const auto y = wholeNumber(args[2]);
            // The coordinates only have to be whole numbers; no range is tested here.
            if (!x || !y)
                return fail(QStringLiteral("click needs whole-number coordinates"));
            e.verb = Verb::Click;
            e.x = *x;
            e.y = *y;
        } else if (verb == QLatin1String("arm")) {
            const auto k = args.size() == 1 ? wholeNumber(args[0]) : std::nullopt;
            if (!k)
                return fail(QStringLiteral("arm takes a cell number"));
            e.verb = Verb::Arm;
            e.number = *k;
        } else if (verb == QLatin1String("set")) {
            static const QRegularExpression setArgs(QStringLiteral("^\\s*(\\S+)(?:\\s(.*))?$"));
            const auto sm = setArgs.match(rest);
            const auto n = sm.hasMatch() ? wholeNumber(sm.captured(1)) : std::nullopt;
            // Parameter numbers start at 1. A missing value is allowed and gives an empty text.
            if (!n || *n < 1)
                return fail(QStringLiteral("set takes a parameter number and a value"));
            e.verb = Verb::Set;
            e.number = *n;
            // One blank after the number is the separator and the rest is kept: "set 5", two
            // blanks and "a b" give a value with one leading blank.
            e.text = sm.captured(2);
        } else if (verb == QLatin1String("guard")) {
            static const QRegularExpression guardArgs(QStringLiteral("^\\s*(\\S+)(?:\\s(.*))?$"));
            const auto gm = guardArgs.match(rest);
            if (!gm.hasMatch())
                return fail(QStringLiteral("guard takes a setting of the [Okulon] section and a value"));
            e.verb = Verb::Guard;
            // The first word names the setting and the rest is its value, split in the same way as
            // for set.
            e.text = gm.captured(1);
            e.value = gm.captured(2);
        } else if (verb == QLatin1String("pausekey")) {
            error = noArgs(Verb::PauseKey);
        } else if (verb == QLatin1String("check")) {
            static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
            bool ok = args.size() == 1 && digits.match(args[0]).hasMatch();
            // Ten digits can still be too many: 4294967296 passes the pattern, but toUInt clears
            // ok.
            const uint seed = ok ? args[0].toUInt(&ok) : 0;
            if (!ok)
                return fail(QStringLiteral("check takes the seed of the prompts' order, a whole number from 0 to "
                                           "4294967295"));
            e.verb = Verb::Check;
            e.seed = seed;
        } else if (verb == QLatin1String("check-end")) {
            error = noArgs(Verb::CheckEnd);
        } else if (verb == QLatin1String("startstop")) {
            error = noArgs(Verb::StartStop);
        } else if (verb == QLatin1String("calibrate")) {
            error = noArgs(Verb::Calibrate);
        } else if (verb == QLatin1String("f11")) {
            error = noArgs(Verb::F11);
        } else if (verb == QLatin1String("weights")) {
            error = noArgs(Verb::Weights);
        } else if (verb == QLatin1String("apply")) {
            error = noArgs(Verb::Apply);
        } else if (verb == QLatin1String("clear-matrix")) {
            error = noArgs(Verb::ClearMatrix);
        } else if (verb == QLatin1String("structure")) {
            error = pathArg(Verb::Structure);
        } else if (verb == QLatin1String("load-matrix")) {
            error = pathArg(Verb::LoadMatrix);
        } else if (verb == QLatin1String("save-matrix")) {
            error = pathArg(Verb::SaveMatrix);
        } else {
            return fail(QStringLiteral("unknown verb \"%1\"").arg(verb));
        }
        // The single exit for errors from the helpers, ahead of push_back, so a half-filled event
        // is not stored.
        if (error)
            return *error;
        events.push_back(e);
    }
    return events;
}

Result<std::vector<Event>> ReadEvents(const QString& fileName)
{
    QByteArray bytes;
    switch (ReadFileAtMost(fileName, MaxEventsFileBytes, bytes)) {
    case BoundedRead::Read:
        break;
    case BoundedRead::TooLarge:
        return InputError{fileName + QStringLiteral(": the events file is too large")};
    default:
        return InputError{fileName + QStringLiteral(": cannot read the events file")};
    }
    // fromUtf8 replaces invalid bytes instead of failing, so a zero byte is the sign used to
    // refuse binary data.
    if (bytes.contains('\0'))
        return InputError{fileName + QStringLiteral(": not a text file")};
    return ParseEvents(QString::fromUtf8(bytes), fileName);
}

} // namespace okulon::replay
