/*
 * Checks that profiles carry parameter values, window geometry and the value column width between
 * the store, the windows and INI files, and that damaged input or failed writes do no harm.
 * Loading fills the store and the windows from a file, lays optional overrides over the values
 * and, when asked to apply, also brings in the language and calls the configuration callback,
 * which the fixture records in applied. Saving goes the other way, to the named file or, given an
 * empty name, to the current profile. Each test works in its own temporary folder with fake
 * windows, so file contents can be compared byte for byte.
 */
#include "SettingsFixture.h"

#include "IniFile.h"

#include <QDir>

#include <sys/resource.h>
#include <csignal>

namespace okulon::test {
namespace {

using ProfilesTest = SettingsFixture;

// Meant for a child process, since the lowered hard limit would stay in force for the rest of the
// run. Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the
// process, so the save can report it: exit code 3 means it returned false, 0 that it claimed
// success. _Exit skips destructors, which keeps the child from removing the temporary folder the
// parent still uses.
[[noreturn]] void saveWithFileSizeLimit(Profiles& profiles, const QString& file, rlim_t bytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::_Exit(profiles.SaveProfileFile(file) ? 0 : 3);
}

// A file that cannot be opened gives an empty array, so a missing fixture shows up as a failed
// comparison and not as an error of its own.
QByteArray fixture(const char* name)
{
    QFile f(QStringLiteral(OKULON_TEST_DATA) + "/" + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(ProfilesTest, ResetProfileWritesTheDefaultProfileByteForByte)
{
    ASSERT_EQ(profiles.ResetProfileFile(), Profiles::ResetResult::Reset);
    const QByteArray written = readFile(profiles.defaultProfileFile());
    EXPECT_EQ(written, fixture("default_profile.ini"));

    const QList<QByteArray> lines = written.split('\n');
    ASSERT_EQ(lines.size(), 173); // 172 lines, each ended by CR LF
    EXPECT_EQ(lines[0], "[TApplication.Form_Pol]\r");
    EXPECT_EQ(lines[5], "\r");
    EXPECT_EQ(lines[23], "ParameterCount=125\r");
    // The count stands at index 23, so item k is at 23 + k: item 27 is at 50.
    EXPECT_EQ(lines[24 + 26], "ParameterItem27=150\r");
    EXPECT_EQ(lines[171], "Form_Sco9_Width=0\r");
    EXPECT_TRUE(lines[172].isEmpty());
    // Every item but 27 holds the built-in default.
    for (int k = 1; k <= 125; ++k) {
        if (k == 27)
            continue;
        // The split removed only the LF, so chopped(1) takes off the CR; defaultLine counts from
        // 0, hence k - 1.
        EXPECT_EQ(QString::fromUtf8(lines[23 + k].chopped(1)),
                QString("ParameterItem%1=%2").arg(k).arg(ParameterStore::defaultLine(k - 1)));
    }
    // ...and it is loaded with apply.
    EXPECT_EQ(store.GetParamInt(Param::TargetLeft), 150);
    EXPECT_EQ(windows[Profiles::FormSettings].geometry, (WindowGeometry{340, 0, 580, 580}));
    EXPECT_EQ(windows[Profiles::FormPol].geometry, (WindowGeometry{0, 260, 320, 120}));
    EXPECT_EQ(store.valueColumnWidth(), 100);
    // Exactly one entry: the reset in the fixture's constructor does not call the callback, and
    // this one calls it once.
    EXPECT_EQ(applied, QStringList{profiles.defaultProfileFile()});
}

// Only the last suffix of the file name is replaced, so a.b.exe becomes a.b.ini, and dots in
// folder names stay untouched.
TEST_F(ProfilesTest, DefaultProfileFileIsNamedAfterTheProgram)
{
    EXPECT_EQ(ProfileFileFor("/opt/x/okulon"), "/opt/x/okulon.ini");
    EXPECT_EQ(ProfileFileFor("/opt/x/prog.exe"), "/opt/x/prog.ini");
    EXPECT_EQ(ProfileFileFor("/opt/x.y/a.b.exe"), "/opt/x.y/a.b.ini");
    EXPECT_EQ(profiles.defaultProfileFile(), programPath + ".ini");
}

TEST_F(ProfilesTest, SaveThenLoadRestoresEveryValueAndGeometry)
{
    // Values that an INI reader could trim, unquote, cut at "=" or take for a comment, section or
    // key. They fill parameters 40 to 55, which are rows 39 to 54.
    const QStringList tricky = {
        "  leading", "trailing  ", " both ", "a=b=c", "=x", "Клавиатура — ввод", "", "\"quoted\"", "\"",
        "'single'", "tab\tinside", "; not a comment", "[not a section]", "ParameterCount=3", "100%", "x\\y",
    };
    for (int i = 0; i < tricky.size(); ++i)
        store.setParamText(40 + i, tricky[i]);
    store.setValueColumnWidth(123);
    // Every window gets different numbers, so geometry restored to the wrong window is noticed:
    // window 2 holds {12, -22, 302, 202}.
    for (int s = 0; s < Profiles::StorageCount; ++s)
        windows[s].geometry = {10 + s, -20 - s, 300 + s, 200 + s};
    windows[Profiles::RaspGlaz].named["pic2_Left"] = "7";
    windows[Profiles::RaspGlaz].named["pic2_Top"] = "24";
    const QStringList before = store.values();

    const QString file = path("saved.ini");
    ASSERT_TRUE(profiles.SaveProfileFile(file));

    // A second, separate set of objects shares nothing with the first but the saved file, so
    // whatever matches afterwards must have travelled through it.
    ParameterStore store2;
    Localisation localisation2(store2, dir.path());
    Profiles profiles2(store2, localisation2, path("other/okulon"));
    std::array<FakeWindow, Profiles::StorageCount> windows2;
    for (int s = 0; s < Profiles::StorageCount; ++s)
        profiles2.storage(static_cast<Profiles::Storage>(s)).setWindow(&windows2[s]);
    profiles2.LoadSettingsFile(file, true);

    EXPECT_EQ(store2.values(), before);
    // The whole list was compared above; this loop names the tricky value that failed.
    for (int i = 0; i < tricky.size(); ++i)
        EXPECT_EQ(store2.value(39 + i), tricky[i]) << i;
    EXPECT_EQ(store2.valueColumnWidth(), 123);
    for (int s = 0; s < Profiles::StorageCount; ++s) {
        if (s == Profiles::FAbout)
            continue; // the about window keeps nothing
        EXPECT_EQ(windows2[s].geometry, windows[s].geometry) << s;
    }
    EXPECT_EQ(windows2[Profiles::RaspGlaz].named["pic2_Left"], "7");
    EXPECT_EQ(windows2[Profiles::RaspGlaz].named["pic2_Top"], "24");
}

TEST_F(ProfilesTest, SaveWritesSectionsAndKeysInTheirOrder)
{
    ASSERT_TRUE(profiles.SaveProfileFile(path("p.ini")));
    IniDocument ini;
    ASSERT_TRUE(ini.load(path("p.ini")));
    // The order is part of the format: this window's own keys, such as pic2_Left, stand between
    // its geometry keys, while Form_Pol writes its four geometry keys together.
    EXPECT_EQ(ini.keys("TApplication.RaspGlaz"),
        (QStringList{"RaspGlaz_Height", "RaspGlaz_Left", "pic2_Left", "pic2_Top", "RaspGlaz_Top", "RaspGlaz_Width",
            "sizx", "sizy"}));
    EXPECT_EQ(ini.keys("TApplication.Form_Pol"),
        (QStringList{"Form_Pol_Left", "Form_Pol_Top", "Form_Pol_Width", "Form_Pol_Height"}));
    const QStringList settings = ini.keys("TApplication.FormSettings_1");
    // One count, 125 items, one column width and four geometry keys make 131. With the count at
    // index 0, items take 1 to 125 and the width 126.
    ASSERT_EQ(settings.size(), 1 + 125 + 1 + 4);
    EXPECT_EQ(settings.front(), "ParameterCount");
    EXPECT_EQ(settings[1], "ParameterItem1");
    EXPECT_EQ(settings[126], "SGColumnWidth1");
    EXPECT_EQ(settings.back(), "FormSettings_1_Width");
    EXPECT_TRUE(ini.keys("TApplication.fAbout").isEmpty());
}

// Saving merges into the existing file: sections and keys it does not write survive, and those it
// does write are replaced, as the count going from 200 to 125 shows.
TEST_F(ProfilesTest, SaveKeepsWhatElseTheFileHolds)
{
    writeFile(path("p.ini"),
        "[Mine]\r\nkeep=1\r\n[TApplication.FormSettings_1]\r\nParameterCount=200\r\nParameterItem190=old\r\n");
    ASSERT_TRUE(profiles.SaveProfileFile(path("p.ini")));
    IniDocument ini;
    ASSERT_TRUE(ini.load(path("p.ini")));
    EXPECT_EQ(ini.value("Mine", "keep"), "1");
    EXPECT_EQ(ini.value("TApplication.FormSettings_1", "ParameterCount"), "125");
    EXPECT_EQ(ini.value("TApplication.FormSettings_1", "ParameterItem190"), "old"); // never read again
}

TEST_F(ProfilesTest, InterruptedSaveLeavesThePreviousFileIntact)
{
    const QString file = path("p.ini");
    ASSERT_TRUE(profiles.SaveProfileFile(file));
    const QByteArray previous = readFile(file);
    // The profile must be well over the child's limit of 1000 bytes, or the save would fit and
    // nothing would be interrupted.
    ASSERT_GT(previous.size(), 2000);
    // Makes the new contents differ from the old, so a save that did replace the file could not
    // pass unnoticed.
    store.setParamText(Param::ReceivingProgram, "changed");

    // A child process whose files may not grow past 1000 bytes dies in the middle of the save.
    EXPECT_EXIT(saveWithFileSizeLimit(profiles, file, 1000), ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(readFile(file), previous);
}

// The windows save their places without being asked, whenever they lose the
// focus: a profile that cannot be written is told once, and again only after
// such a save worked in between.
TEST_F(ProfilesTest, FailedWindowSavesAreToldOnceUntilOneWorks)
{
    QStringList told;
    profiles.setAutoSaveNotice([&](const QString& text) { told.append(text); });
    const QString file = profiles.defaultProfileFile();
    // A folder where the profile belongs: no user can write the file.
    ASSERT_TRUE(QDir().mkpath(file));
    EXPECT_FALSE(profiles.saveWindow(Profiles::FormLog));
    // Another window fails here, yet no second notice comes: the told state is shared by all
    // windows, not kept for each.
    EXPECT_FALSE(profiles.saveWindow(Profiles::RaspGlaz));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(file)) << told[0].toStdString();

    ASSERT_TRUE(QDir().rmdir(file));
    // This success arms the notice again. The file it wrote has to go before a folder can take its
    // place for the next failure.
    EXPECT_TRUE(profiles.saveWindow(Profiles::FormLog));
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file));
    EXPECT_FALSE(profiles.saveWindow(Profiles::FormLog));
    EXPECT_EQ(told.size(), 2);
}

// A save the user asks for fails each time it is asked; the window saves in
// between tell once; the profile keeps its bytes.
TEST_F(ProfilesTest, ReadOnlyFolderKeepsTheProfileWhole)
{
    ASSERT_EQ(profiles.ResetProfileFile(), Profiles::ResetResult::Reset);
    const QString file = profiles.defaultProfileFile();
    const QByteArray previous = readFile(file);
    ASSERT_FALSE(previous.isEmpty());
    store.setParamText(Param::ReceivingProgram, "changed");
    windows[Profiles::FormLog].geometry = {1, 2, 300, 400};
    // The body runs in a forked child that inherits the changed store and window. Its variables
    // and any test failure recorded there would be lost to the parent, so the outcome is returned
    // as one bool and travels as the exit code.
    const ReadOnlyRun run = RunInReadOnlyFolder(dir.path(), [&] {
        int told = 0;
        profiles.setAutoSaveNotice([&](const QString&) { ++told; });
        bool anySaved = false;
        for (int i = 0; i < 3; ++i) {
            anySaved = anySaved || profiles.saveWindow(Profiles::FormLog);
            // A requested save that fails must neither call the window notice nor arm it again, so
            // told stays 1 over all three rounds.
            anySaved = anySaved || profiles.SaveProfileFile(QString());
        }
        return !anySaved && told == 1;
    });
    // Without an account that the folder mode stops, the save would simply work and the test would
    // prove nothing.
    if (run == ReadOnlyRun::NoOrdinaryUser)
        GTEST_SKIP() << "neither a read-only folder nor the user nobody is available here";
    EXPECT_EQ(run, ReadOnlyRun::Passed);
    EXPECT_EQ(readFile(file), previous);
}

// Override keys count from 0, so "3=30" sets parameter 4. Quotes protect a separator inside them
// and remain part of the value.
TEST_F(ProfilesTest, OverridesChangeOnlyValidItems)
{
    writeFile(path("p.ini"), fixture("default_profile.ini"));
    struct Case {
        QString overrides;
        QChar pair;
        QChar value;
        QMap<int, QString> expected; // parameter number -> value
    };
    // Empty pieces are dropped when an item is split, so "=7" and "4=" have one part and "5=1=2"
    // has three; only items with exactly two parts are taken. In the malformed case parameter 6
    // therefore keeps its 3.
    const Case cases[] = {
        {"3=30&4=15", u'&', u'=', {{4, "30"}, {5, "15"}}},
        {"3=30;4=15", u';', u'=', {{4, "30"}, {5, "15"}}},
        {"3:30;4:15", u';', u':', {{4, "30"}, {5, "15"}}},
        {"0=hacked&1=Rus", u'&', u'=', {{1, "VALUES"}, {2, "Rus"}}}, // k = 0 cannot touch the title row
        {"125=x&124=y&-1=z", u'&', u'=', {{125, "y"}}}, // k must be below the number of values
        {"abc=1&5&=7&5=1=2&", u'&', u'=', {{6, "3"}}}, // malformed items are ignored
        {"100=\"a&b\"", u'&', u'=', {{101, "\"a&b\""}}}, // quotes keep the separator and stay
        {"100='x=y'", u'&', u'=', {{101, "'x=y'"}}},
        {"4=5\r\n5=6", u'&', u'=', {{5, "5"}, {6, "6"}}}, // line breaks cut items too
        {" 4=  9", u'&', u'=', {{5, "  9"}}}, // nothing is trimmed; " 4" still reads as 4
        {"4=", u'&', u'=', {{5, "20"}}}, // one part only: ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overrides.toStdString());
        // Loading the file again for every case puts its values back first, so no override leaks
        // into the next case.
        profiles.LoadSettingsFile(path("p.ini"), false, c.overrides, c.pair, c.value);
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
            EXPECT_EQ(store.value(it.key() - 1), it.value()) << "parameter " << it.key();
    }
}

// Pieces are neither trimmed nor unquoted, and empty ones vanish, which is also why CR LF cuts
// once and not twice.
TEST(SplitDelimited, CutsAtSeparatorsAndLineBreaksOutsideQuotes)
{
    EXPECT_EQ(SplitDelimited("a&&b&", u'&'), (QStringList{"a", "b"}));
    EXPECT_EQ(SplitDelimited("'a&b'&\"c&d\"", u'&'), (QStringList{"'a&b'", "\"c&d\""}));
    EXPECT_EQ(SplitDelimited("x\r\ny\rz\nw", u'&'), (QStringList{"x", "y", "z", "w"}));
    EXPECT_EQ(SplitDelimited(" a & b ", u'&'), (QStringList{" a ", " b "}));
    EXPECT_EQ(SplitDelimited("", u'&'), QStringList{});
}

TEST_F(ProfilesTest, BadProfilesFallBackWithoutHarm)
{
    // A repeatable byte pattern: 7919 is odd, so each run of 256 bytes holds every byte value
    // once, including NUL, CR and LF.
    QByteArray binary(4096, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>((i * 7919) & 0xFF);
    struct Case {
        const char* name;
        QByteArray content;
        int rows; // after loading with apply (languages set 125 unless the reset path ran)
        int wlim; // GetParamInt(4)
    };
    // A count that is negative, zero or not a number makes the items count for nothing: the file
    // says 11 but parameter 4 reads 20. Section and key names match in any case.
    const Case cases[] = {
        {"not ini", "hello world\njust text, no sections\n", 125, 20},
        {"binary", binary, 125, 20},
        {"empty", "", 125, 20},
        {"duplicate keys: last wins", "[TApplication.FormSettings_1]\nParameterCount=5\nParameterItem4=11\nParameterItem4=12\n", 125, 12},
        {"negative count", "[TApplication.FormSettings_1]\nParameterCount=-5\nParameterItem4=11\n", 125, 20},
        {"zero count", "[TApplication.FormSettings_1]\nParameterCount=0\nParameterItem4=11\n", 125, 20},
        {"count not a number", "[TApplication.FormSettings_1]\nParameterCount=many\nParameterItem4=11\n", 125, 20},
        {"huge count", "[TApplication.FormSettings_1]\nParameterCount=1000000000\nParameterItem4=11\n", 125, 11},
        {"keys in another case", "[tapplication.formsettings_1]\nPARAMETERCOUNT=5\nparameteritem4=13\n", 125, 13},
        {"CR LF", "[TApplication.FormSettings_1]\r\nParameterCount=5\r\nParameterItem4=14\r\n", 125, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Returns to the built-in values first, so a 20 cannot be mistaken for, or hidden by, what
        // the previous case loaded.
        profiles.ResetSettingsToDefaults();
        writeFile(path("bad.ini"), c.content);
        profiles.LoadSettingsFile(path("bad.ini"), true);
        EXPECT_EQ(store.rows(), c.rows);
        EXPECT_EQ(store.GetParamInt(Param::Wlim), c.wlim);
    }
}

// The grid grows only as far as the highest item present, 300 here, however large the count. An
// absurd item number cannot stretch it either: it stops at MaxParameterRows.
TEST_F(ProfilesTest, HugeCountWithoutLanguageStaysBounded)
{
    writeFile(path("p.ini"), "[TApplication.FormSettings_1]\nParameterCount=1000000000\nParameterItem300=x\n");
    profiles.LoadSettingsFile(path("p.ini"), false);
    EXPECT_EQ(store.rows(), 300);
    EXPECT_EQ(store.value(299), "x");
    writeFile(path("p.ini"), "[TApplication.FormSettings_1]\nParameterCount=1000000000\nParameterItem999999999=x\n");
    profiles.LoadSettingsFile(path("p.ini"), false);
    EXPECT_EQ(store.rows(), Profiles::MaxParameterRows);
}

TEST_F(ProfilesTest, ShortCountGivesShortGridUntilALanguageIsApplied)
{
    writeFile(path("p.ini"), "[TApplication.FormSettings_1]\nParameterCount=3\nParameterItem1=VALUES\nParameterItem2=Eng\nParameterItem3=\n");
    profiles.LoadSettingsFile(path("p.ini"), false);
    EXPECT_EQ(store.rows(), 3);
    // With three rows there is no parameter 4, so the read answers that it has no value and
    // repairs nothing.
    EXPECT_EQ(store.GetParamInt(Param::Wlim), NoIntValue);
    // Applying the language brings the grid to its 125 rows, but those beyond the file's three
    // start empty. The first integer read of such a row gives 0 and a text read its default at
    // once.
    profiles.LoadSettingsFile(path("p.ini"), true);
    EXPECT_EQ(store.rows(), 125);
    EXPECT_EQ(store.GetParamInt(Param::Wlim), 0); // empty row repaired, read as 0 this once
    EXPECT_EQ(store.GetParamInt(Param::Wlim), 20);
    EXPECT_EQ(store.paramText(Param::StructureFile), "Okulon.dat");
}

// Without a count the values go back to the built-in ones, 99 becoming 20, while the other keys
// are still read one by one. Left comes from the file; Top and Height are missing and Width is no
// number, so these three keep what the window had.
TEST_F(ProfilesTest, MissingCountMeansBuiltInValuesButGeometryStillLoads)
{
    windows[Profiles::FormLog].geometry = {1, 2, 3, 4};
    writeFile(path("p.ini"), "[TApplication.FormLog]\nFormLog_Left=50\nFormLog_Width=x\n[TApplication.FormSettings_1]\nSGColumnWidth1=77\n");
    store.setParamText(Param::FramesPerSecond, "99");
    profiles.LoadSettingsFile(path("p.ini"), true);
    EXPECT_EQ(store.GetParamInt(Param::FramesPerSecond), 20);
    EXPECT_EQ(windows[Profiles::FormLog].geometry, (WindowGeometry{50, 2, 3, 4})); // missing and bad keys keep
    EXPECT_EQ(store.valueColumnWidth(), 77);
}

// A width too narrow to read a value (or wider than any screen) is refused
// with one notice, and the width before is what is saved back.
TEST_F(ProfilesTest, ValueColumnWidthOutsideTheReadableRangeIsRefused)
{
    struct Case {
        const char* text;
        int width; // 66 = the width before loading
        bool told;
    };
    // The accepted range is 24 to 4096, both ends included. Whole numbers outside it bring a
    // notice; text that is no 32-bit integer, such as 2147483648 or "x", counts as absent and
    // keeps the width silently.
    const Case cases[] = {
        {"100", 100, false}, {"24", 24, false}, {"4096", 4096, false},
        {"-10", 66, true}, {"0", 66, true}, {"23", 66, true}, {"4097", 66, true},
        {"-2147483648", 66, true}, {"2147483647", 66, true},
        {"2147483648", 66, false}, {"x", 66, false}, {"", 66, false},
    };
    QStringList told;
    profiles.setRefusedValueNotice([&](const QString& text) { told.append(text); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case starts from 66 and an empty notice list, since an accepted width would
        // otherwise become the next case's starting point.
        store.setValueColumnWidth(66);
        told.clear();
        writeFile(path("p.ini"), QByteArray("[TApplication.FormSettings_1]\nSGColumnWidth1=") + c.text + "\n");
        profiles.LoadSettingsFile(path("p.ini"), true);
        EXPECT_EQ(store.valueColumnWidth(), c.width);
        ASSERT_EQ(told.size(), c.told ? 1 : 0);
        if (c.told) {
            EXPECT_TRUE(told[0].contains(QStringLiteral("width %1 in %2").arg(QLatin1String(c.text), path("p.ini"))))
                << told[0].toStdString();
            EXPECT_TRUE(told[0].contains(QStringLiteral("stays 66 pixels"))) << told[0].toStdString();
        }
        store.SetParamInt(Param::TargetLeft, 5); // a later write leaves the width alone
        ASSERT_TRUE(profiles.SaveProfileFile(path("q.ini")));
        IniDocument ini;
        ASSERT_TRUE(ini.load(path("q.ini")));
        // Checks the saved file as well as the store: a refused width must not be written back.
        EXPECT_EQ(ini.value("TApplication.FormSettings_1", "SGColumnWidth1"), QString::number(c.width));
    }
}

TEST_F(ProfilesTest, MissingFileKeepsValuesAndStillApplies)
{
    store.setParamText(Param::FramesPerSecond, "99");
    profiles.LoadSettingsFile(path("nope.ini"), true);
    // The value list kept from before is the built-in one, so the grid gets it again.
    EXPECT_EQ(store.GetParamInt(Param::FramesPerSecond), 20);
    EXPECT_EQ(applied.last(), path("nope.ini"));
}

// A reset writes the default profile file but does not switch to it: the empty name still stands
// for other.ini, which receives the 33.
TEST_F(ProfilesTest, ResetProfileAfterOtherProfileKeepsSavingToTheOther)
{
    writeFile(path("other.ini"), fixture("default_profile.ini"));
    profiles.setProfileFileName(path("other.ini"));
    ASSERT_EQ(profiles.ResetProfileFile(), Profiles::ResetResult::Reset);
    EXPECT_TRUE(QFile::exists(profiles.defaultProfileFile()));
    store.setParamText(Param::FramesPerSecond, "33");
    ASSERT_TRUE(profiles.SaveProfileFile(QString()));
    IniDocument ini;
    ASSERT_TRUE(ini.load(path("other.ini")));
    EXPECT_EQ(ini.value("TApplication.FormSettings_1", "ParameterItem5"), "33");
}

TEST_F(ProfilesTest, ResetProfileKeepsThePreviousFileAsABackup)
{
    const QString profile = profiles.defaultProfileFile();
    const QString backup = Profiles::BackupFileFor(profile);
    EXPECT_EQ(backup, profile + ".bak");

    // No previous file: nothing to keep.
    ASSERT_EQ(profiles.ResetProfileFile(), Profiles::ResetResult::Reset);
    EXPECT_FALSE(QFile::exists(backup));

    // The user's profile comes back from the backup; an older backup is replaced.
    writeFile(backup, "an older backup");
    // The 33 makes the user's profile differ from the default one, so the backup can be told from
    // a copy of the freshly reset file.
    store.setParamText(Param::FramesPerSecond, "33");
    ASSERT_TRUE(profiles.SaveProfileFile(QString()));
    const QByteArray users = readFile(profile);
    ASSERT_EQ(profiles.ResetProfileFile(), Profiles::ResetResult::Reset);
    EXPECT_EQ(readFile(backup), users);
    EXPECT_EQ(readFile(profile), fixture("default_profile.ini"));
    EXPECT_EQ(store.GetParamInt(Param::FramesPerSecond), 20);
}

// The backup has to succeed before anything else happens. When it fails, the reset stops with the
// profile file and the values in memory as they were.
TEST_F(ProfilesTest, ResetProfileWithoutABackupChangesNothing)
{
    const QString profile = profiles.defaultProfileFile();
    store.setParamText(Param::FramesPerSecond, "33");
    ASSERT_TRUE(profiles.SaveProfileFile(QString()));
    const QByteArray users = readFile(profile);
    // A folder where the backup belongs cannot be replaced by a file.
    ASSERT_TRUE(QDir().mkpath(Profiles::BackupFileFor(profile)));

    EXPECT_EQ(profiles.ResetProfileFile(), Profiles::ResetResult::BackupFailed);
    EXPECT_EQ(readFile(profile), users);
    EXPECT_EQ(store.GetParamInt(Param::FramesPerSecond), 33);
}

// This reset works in memory alone: it returns values and language to the built-in ones but writes
// no profile and does not call the configuration callback.
TEST_F(ProfilesTest, ResetSettingsOnlyReturnsToEnglishWithoutTouchingFiles)
{
    localisation.SetLanguageByName("Rus");
    store.setParamText(Param::FramesPerSecond, "7");
    profiles.ResetSettingsToDefaults();
    EXPECT_EQ(store.paramText(Param::LanguageFile), "Eng");
    EXPECT_EQ(store.GetParamInt(Param::FramesPerSecond), 20);
    EXPECT_EQ(localisation.messageText(25), "Exit");
    EXPECT_FALSE(QFile::exists(profiles.defaultProfileFile()));
    EXPECT_TRUE(applied.isEmpty());
}

TEST_F(ProfilesTest, ApplyCurrentSettingsUsesTheProfileName)
{
    profiles.setProfileFileName(path("x.ini"));
    profiles.ApplyCurrentSettings();
    EXPECT_EQ(applied, QStringList{path("x.ini")});
}

TEST_F(ProfilesTest, WindowsRestoreAndSaveGeometryInTheDefaultProfile)
{
    ASSERT_EQ(profiles.ResetProfileFile(), Profiles::ResetResult::Reset);
    // Cleared first, so the numbers expected below can only come from the profile file.
    windows[Profiles::ObrDebug].geometry = {};
    profiles.restoreWindow(Profiles::ObrDebug);
    EXPECT_EQ(windows[Profiles::ObrDebug].geometry, (WindowGeometry{0, 420, 320, 160}));
    windows[Profiles::FormSettings].geometry = {5, 6, 7, 8};
    // Changed only in the store before the window is saved; the file must keep its 20, because
    // saving a window writes its geometry and not the values.
    store.setParamText(Param::FramesPerSecond, "44");
    ASSERT_TRUE(profiles.saveWindow(Profiles::FormSettings));
    IniDocument ini;
    ASSERT_TRUE(ini.load(profiles.defaultProfileFile()));
    EXPECT_EQ(ini.value("TApplication.FormSettings_1", "FormSettings_1_Left"), "5");
    EXPECT_EQ(ini.value("TApplication.FormSettings_1", "ParameterItem5"), "20"); // values only on an explicit save
}

} // namespace
} // namespace okulon::test
