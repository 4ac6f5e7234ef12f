/*
 * Checks language texts: lists of lines cut into numbered sections by repeats of their first line,
 * holding messages, parameter comments and window captions. A built-in language or a file is
 * applied through Localisation, and its effect is read back from the messages, the parameter store
 * and a small tree of captioned nodes. The other direction, dumping the current texts to a file,
 * is compared with the applied text and also cut short halfway. Tests built on SettingsFixture
 * start with a language already applied; those that need the bare start state make their own store
 * and Localisation.
 */
#include "SettingsFixture.h"

#include "BuiltinTexts.h"

#include <QDir>

#include <sys/resource.h>
#include <csignal>

namespace okulon::test {
namespace {

using LocalisationTest = SettingsFixture;

// Called only inside EXPECT_EXIT, that is in a child process, so the limit never reaches the tests
// that follow.
[[noreturn]] void dumpWithFileSizeLimit(Localisation& localisation, rlim_t bytes)
{
    // By default this signal ends the process. Ignored, it turns an oversized write into an
    // ordinary error that DumpCurrentLanguage can report.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    // _Exit skips destructors and exit handlers, so the child does not delete the temporary folder
    // its parent still reads. Code 3 stands for a dump that reported failure.
    std::_Exit(localisation.DumpCurrentLanguage() ? 0 : 3);
}

const QString Sep = QString::fromUtf8(builtin::LanguageSeparator);

// A captioned component tree built from a compact description.
struct Node : ICaptioned {
    bool captioned = true;
    QString text;
    // The node owns its children through pointers, so the addresses handed out by add() and
    // ownedComponents() stay valid when the vector grows.
    std::vector<std::unique_ptr<Node>> children;
    Node(bool c, QString t)
        : captioned(c)
        , text(std::move(t))
    {
    }
    Node* add(bool c, const QString& t)
    {
        children.push_back(std::make_unique<Node>(c, t));
        return children.back().get();
    }
    bool hasCaption() const override { return captioned; }
    QString caption() const override { return text; }
    void setCaption(const QString& c) override { text = c; }
    // Keeps the order in which children were added; the caption walk hands out its lines in that
    // order.
    QList<ICaptioned*> ownedComponents() const override
    {
        QList<ICaptioned*> out;
        for (const auto& c : children)
            out.append(c.get());
        return out;
    }
};

TEST(ExtractSectionTest, CutsAtEveryCopyOfTheFirstLine)
{
    // Section k lies between copy k and copy k + 1 of "#". Section 3 is empty because two copies
    // touch, and section 4 runs to the end without a closing copy. Numbers 0 and 5 name no section
    // and give the same empty list as an empty one.
    const QStringList text{"#", "m1", "m2", "#", "c1", "#", "#", "x"};
    EXPECT_EQ(ExtractSection(text, 1), (QStringList{"m1", "m2"}));
    EXPECT_EQ(ExtractSection(text, 2), QStringList{"c1"});
    EXPECT_EQ(ExtractSection(text, 3), QStringList{});
    EXPECT_EQ(ExtractSection(text, 4), QStringList{"x"});
    EXPECT_EQ(ExtractSection(text, 5), QStringList{});
    EXPECT_EQ(ExtractSection(text, 0), QStringList{});
    EXPECT_EQ(ExtractSection({}, 1), QStringList{});
}

TEST(BuiltinLanguages, HaveTheSectionSizes)
{
    // The sizes add up to 278, and ten separator lines make the 288 lines expected below. The
    // tenth section is empty, which is why the text ends with a separator.
    const int sizes[] = {42, 125, 73, 16, 5, 1, 3, 9, 4, 0};
    for (auto lang : {BuiltinLanguage::English, BuiltinLanguage::Russian, BuiltinLanguage::French}) {
        const QStringList text = BuiltinLanguageText(lang);
        ASSERT_EQ(text.size(), 288);
        EXPECT_EQ(text.front().size(), 22);
        EXPECT_EQ(text.back(), Sep);
        for (int k = 1; k <= 10; ++k)
            EXPECT_EQ(ExtractSection(text, k).size(), sizes[k - 1]) << "section " << k;
    }
    EXPECT_EQ(BuiltinLanguageText(BuiltinLanguage::French), BuiltinLanguageText(BuiltinLanguage::English));
    const QStringList ru = BuiltinLanguageText(BuiltinLanguage::Russian);
    // Lists count from 0 and messages from 1, so this is message 41.
    EXPECT_EQ(ExtractSection(ru, 1).at(40), QString::fromUtf8("Образцы не были добавлены в таблицу из-за ограничения размера"));
    EXPECT_EQ(ExtractSection(ru, 8).at(0), QString::fromUtf8("Журнал  событий"));
    EXPECT_EQ(ExtractSection(BuiltinLanguageText(BuiltinLanguage::English), 1).at(40),
        QString::fromUtf8("Samples haven\u2019t been added into the table due to size restrictions "));
}

TEST(Messages, BeforeAnyLanguageOnlyMessageOneExists)
{
    ParameterStore store;
    Localisation loc(store, QDir::tempPath());
    // Message 1 is there before any text is applied; other numbers, 0 included, give an empty
    // text.
    EXPECT_EQ(loc.messageText(1), "Command executed");
    EXPECT_EQ(loc.messageText(18), "");
    EXPECT_EQ(loc.messageText(0), "");
}

TEST_F(LocalisationTest, MessagesOfTheAppliedLanguage)
{
    EXPECT_EQ(localisation.messageText(26), "Reading configuration from the file:");
    EXPECT_EQ(localisation.messageText(42), "");
    // Message 42 exists but is empty, while 43 lies past the section. Callers cannot tell the two
    // apart.
    EXPECT_EQ(localisation.messageText(43), "");
    localisation.SetLanguageByName("Rus");
    EXPECT_EQ(localisation.GetMessageText(28), "Стоп");
    // Switching the language also replaces the comments in the store, not just the messages.
    EXPECT_EQ(store.comment(0), QString::fromUtf8("КОММЕНТАРИЙ"));
}

TEST_F(LocalisationTest, NamesChooseBuiltInLanguagesExactly)
{
    struct Case {
        const char* name;
        const char* param2;
        const char* message25;
    };
    // Names are compared with their case. One that matches nothing, such as "rus", selects English
    // and also rewrites parameter 2 to "Eng". "Fre" keeps its own name although its texts equal
    // the English ones.
    const Case cases[] = {
        {"Rus", "Rus", "Выход"}, {"Eng", "Eng", "Exit"}, {"Fre", "Fre", "Exit"},
        {"rus", "Eng", "Exit"}, {"German", "Eng", "Exit"}, {"", "Eng", "Exit"},
    };
    for (const Case& c : cases) {
        localisation.SetLanguageByName(c.name);
        EXPECT_EQ(store.paramText(Param::LanguageFile), QString::fromUtf8(c.param2)) << c.name;
        EXPECT_EQ(localisation.messageText(25), QString::fromUtf8(c.message25)) << c.name;
    }
}

TEST_F(LocalisationTest, LanguageFilesAreCheckedBeforeUse)
{
    QStringList good = BuiltinLanguageText(BuiltinLanguage::English);
    good[1 + 24] = "Leave"; // message 25
    auto crlf = [](const QStringList& l) { return JoinLinesCrLf(l); };
    QStringList trailing = good;
    // The first line gets the blanks too, and it is the one that defines the separator.
    for (QString& line : trailing)
        if (line == Sep)
            line += "   ";
    QByteArray crOnly = crlf(good);
    crOnly.replace("\r\n", "\r");
    QByteArray lfOnly = crlf(good);
    lfOnly.replace("\r\n", "\n");
    QByteArray badUtf8 = crlf(good);
    // C3 opens a two-byte character, but 28 cannot continue it, so the bytes are not valid UTF-8.
    badUtf8.insert(10, "\xC3\x28");

    struct Case {
        const char* name;
        QByteArray bytes;
        Localisation::LoadResult result;
    };
    // The count must be exactly 288: 287 and 289 lines are refused as well as none. Any of the
    // three line ends is accepted.
    const Case cases[] = {
        {"CR LF", crlf(good), Localisation::LoadResult::Applied},
        {"LF", lfOnly, Localisation::LoadResult::Applied},
        {"CR only", crOnly, Localisation::LoadResult::Applied},
        {"separators with trailing blanks", crlf(trailing), Localisation::LoadResult::Applied},
        {"one line short", crlf(good.mid(1)), Localisation::LoadResult::WrongLineCount},
        {"one line long", crlf(good + QStringList{"x"}), Localisation::LoadResult::WrongLineCount},
        {"empty", QByteArray(), Localisation::LoadResult::WrongLineCount},
        {"invalid UTF-8", badUtf8, Localisation::LoadResult::Unreadable},
        {"binary", QByteArray(5000, '\0'), Localisation::LoadResult::Unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to English before each file, so a refused one must leave "Exit" and "Eng" and
        // cannot pass on what an earlier case applied.
        localisation.SetLanguageByName("Eng");
        writeFile(path("l.lng"), c.bytes);
        EXPECT_EQ(localisation.LoadLanguageFile(path("l.lng")), c.result);
        const bool applied = c.result == Localisation::LoadResult::Applied;
        EXPECT_EQ(localisation.messageText(25), applied ? "Leave" : "Exit");
        EXPECT_EQ(store.paramText(Param::LanguageFile), applied ? path("l.lng") : "Eng");
    }
    EXPECT_EQ(localisation.LoadLanguageFile(path("missing.lng")), Localisation::LoadResult::Missing);
}

TEST_F(LocalisationTest, HugeLanguageFileIsRefusedWithoutReadingIt)
{
    // One byte over the cap. As a single line it would otherwise fail as WrongLineCount, so
    // Unreadable shows that the size is checked first.
    writeFile(path("big.lng"), QByteArray(Localisation::MaxLanguageFileBytes + 1, 'a'));
    EXPECT_EQ(localisation.LoadLanguageFile(path("big.lng")), Localisation::LoadResult::Unreadable);
}

TEST_F(LocalisationTest, ParameterTwoNamingAFileLoadsIt)
{
    QStringList text = BuiltinLanguageText(BuiltinLanguage::Russian);
    writeFile(path("ru.lng"), JoinLinesCrLf(text));
    // Setting the parameter alone loads nothing; ApplyCurrentLanguage reads it and, as it names a
    // file, takes the text from there.
    store.setParamText(Param::LanguageFile, path("ru.lng"));
    localisation.ApplyCurrentLanguage();
    EXPECT_EQ(store.paramText(Param::LanguageFile), path("ru.lng"));
    EXPECT_EQ(localisation.messageText(9), QString::fromUtf8("Старт"));
}

TEST_F(LocalisationTest, FileNamedLikeABuiltInLanguageWins)
{
    QStringList text = BuiltinLanguageText(BuiltinLanguage::English);
    text[1] = "from the file";
    writeFile(path("Eng"), JoinLinesCrLf(text));
    const QString cwd = QDir::currentPath();
    // The bare name "Eng" is looked up in the working directory, so the test moves there. It moves
    // back before the check, as the directory belongs to the whole process.
    QDir::setCurrent(dir.path());
    localisation.SetLanguageByName("Eng");
    QDir::setCurrent(cwd);
    EXPECT_EQ(localisation.messageText(1), "from the file");
}

TEST_F(LocalisationTest, ShortCommentSectionShortensTheGrid)
{
    // One message in section 1 and 100 comments in section 2. ApplyLanguageText takes it although
    // it is far from 288 lines; that count is demanded of language files.
    QStringList text{Sep, "m1", Sep};
    for (int i = 0; i < 100; ++i)
        text.append(QString("c%1").arg(i));
    text.append(Sep);
    localisation.ApplyLanguageText(text);
    EXPECT_EQ(store.rows(), 100);
    EXPECT_EQ(store.paramText(Param::ReceivingProgram), "Clavirex");
    EXPECT_EQ(store.GetParamInt(Param::ReceivingProgram), NoIntValue);
    EXPECT_EQ(localisation.messageText(1), "m1");
    EXPECT_EQ(localisation.messageText(2), "");
    // Empty sections leave messages and comments as they are.
    localisation.ApplyLanguageText({Sep, Sep, Sep});
    EXPECT_EQ(store.rows(), 100);
    EXPECT_EQ(localisation.messageText(1), "m1");
}

TEST_F(LocalisationTest, CaptionWalkFollowsCreationOrderAndStopsWhenLinesRunOut)
{
    // Lines go to the window first, then depth first through its children: W, File, Open, OK,
    // Cancel. Nodes without a caption use no line, but their children are still visited.
    Node window(true, "W");
    Node* menu = window.add(false, ""); // a menu takes no line
    Node* file = menu->add(true, "File");
    Node* open = file->add(true, "Open");
    Node* grid = window.add(false, "");
    Node* ok = window.add(true, "OK");
    Node* cancel = window.add(true, "Cancel");
    (void)grid;
    localisation.setLocalisedWindow(Localisation::FormLog, &window);
    int pumped = 0;
    localisation.setProcessPendingEvents([&] { ++pumped; });

    QStringList text = BuiltinLanguageText(BuiltinLanguage::English);
    // Section 8 holds the event log window's captions: replace it by four lines.
    QStringList built{Sep};
    // Each round closes its section with a separator. The one after section 10 would open an
    // eleventh section, so it is taken off again after the loop.
    for (int k = 1; k <= 10; ++k) {
        QStringList lines = ExtractSection(text, k);
        // Four lines for five captions. The empty one is used up as well: it clears "Open" and is
        // not skipped.
        if (k == 8)
            lines = {"Journal", "Fichier", "", "Valider"};
        built += lines;
        built.append(Sep);
    }
    built.removeLast();
    localisation.ApplyLanguageText(built);
    EXPECT_EQ(window.text, "Journal");
    EXPECT_EQ(file->text, "Fichier");
    EXPECT_EQ(open->text, "");
    EXPECT_EQ(ok->text, "Valider");
    EXPECT_EQ(cancel->text, "Cancel"); // lines ran out
    // Menu, File, Open, grid, OK and Cancel make six. The window itself is not counted, and the
    // walk goes on after the lines have run out.
    EXPECT_EQ(pumped, 6); // once before every owned component visited

    ASSERT_TRUE(localisation.DumpCurrentLanguage());
    const QStringList dumped = SplitLines(QString::fromUtf8(readFile(localisation.dumpFileName())));
    EXPECT_EQ(localisation.currentText(), dumped);
    const QStringList logSection = ExtractSection(dumped, 3 + Localisation::FormLog);
    // The dump reads the captions from the tree and not from the applied text, so it has five
    // lines, with the "Cancel" that no line had replaced.
    EXPECT_EQ(logSection, (QStringList{"Journal", "Fichier", "", "Valider", "Cancel"}));
}

TEST_F(LocalisationTest, DumpBeforeAnyLanguageHoldsTheStartState)
{
    ParameterStore fresh;
    Localisation loc(fresh, dir.path());
    ASSERT_TRUE(loc.DumpCurrentLanguage());
    const QByteArray bytes = readFile(loc.dumpFileName());
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    const QStringList lines = SplitLines(QString::fromUtf8(bytes));
    // The start message is the only line between separators; sections without content leave
    // separators next to each other.
    EXPECT_EQ(lines, (QStringList{Sep, "Command executed", Sep, Sep, Sep, Sep, Sep, Sep, Sep, Sep, Sep, Sep}));
}

TEST_F(LocalisationTest, InterruptedDumpLeavesThePreviousFileIntact)
{
    ASSERT_TRUE(localisation.DumpCurrentLanguage());
    const QByteArray previous = readFile(localisation.dumpFileName());
    // The old dump must be well above the 1000 bytes allowed below, or the limit might not
    // interrupt anything.
    ASSERT_GT(previous.size(), 3000);
    store.setParamText(Param::LanguageFile, "changed");
    // The new dump would now hold Russian texts, so even a partly overwritten file would differ
    // from the old one.
    localisation.SetLanguageByName("Rus");
    EXPECT_EXIT(dumpWithFileSizeLimit(localisation, 1000), ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(readFile(localisation.dumpFileName()), previous);
}

} // namespace
} // namespace okulon::test
