/*
 * Feeds argument lists to ProcessCommandLine and checks the profile path, the override text, the
 * two separator characters, the warnings and the dump flag that come back. Each test gets its own
 * temporary program folder from the fixture and calls run(), which passes that folder and the
 * default profile path along. Profile files are created before the call, because a name that
 * matches no file falls back to the default profile.
 */
#include "SettingsFixture.h"

#include <QDir>

namespace okulon::test {
namespace {

class CommandLineTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Members are initialised in the order they are declared: folder needs dir, and defaultProfile
    // needs folder.
    QString folder = dir.path();
    // No test creates this file: the default profile is returned as a path whether or not it
    // exists.
    QString defaultProfile = folder + "/okulon.ini";

    CommandLine run(const QStringList& args) const { return ProcessCommandLine(args, folder, defaultProfile); }
};

TEST_F(CommandLineTest, OptionsAndSeparators)
{
    SettingsFixture::writeFile(folder + "/Other.ini", "");
    struct Case {
        QStringList args;
        QString profile;
        QString overrides;
        QChar pair;
        QChar value;
    };
    const QString other = folder + "/Other.ini";
    // The first delimiter character splits pairs and the second splits a number from its value. A
    // third character makes the second one void: ";:x" gives ';' for pairs, but '=' stays between
    // number and value.
    const Case cases[] = {
        {{}, defaultProfile, "", u'&', u'='},
        {{"-parameters=3=30&4=15"}, defaultProfile, "3=30&4=15", u'&', u'='},
        {{"-delimiters=;", "-parameters=3=30;4=15"}, defaultProfile, "3=30;4=15", u';', u'='},
        {{"-delimiters=;:", "-parameters=3:30;4:15"}, defaultProfile, "3:30;4:15", u';', u':'},
        {{"-delimiters=;:x", "-parameters=3=30;4=15"}, defaultProfile, "3=30;4=15", u';', u'='},
        {{"-delimiters=;"}, defaultProfile, "", u'&', u'='}, // no effect without -parameters=
        {{"-PROFILE=Other.ini"}, other, "", u'&', u'='}, // any case; the value keeps its case
        {{"-profile=missing.ini"}, defaultProfile, "", u'&', u'='},
        {{"-profile=" + other}, defaultProfile, "", u'&', u'='}, // an absolute path is refused
        {{"-parameters=4=1", "-parameters=5=2"}, defaultProfile, "5=2", u'&', u'='}, // the later one counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CommandLine cl = run(c.args);
        EXPECT_FALSE(cl.dumpDefaultLanguage);
        EXPECT_EQ(cl.profileFileName, c.profile);
        EXPECT_EQ(cl.overrides, c.overrides);
        EXPECT_EQ(cl.pairSeparator, c.pair);
        EXPECT_EQ(cl.valueSeparator, c.value);
    }
}

TEST_F(CommandLineTest, AProfileOutsideTheProgramFolderIsRefusedWithAWarning)
{
    // Files that exist, so that only the place refuses them.
    QTemporaryDir outside;
    SettingsFixture::writeFile(outside.filePath("x.ini"), "");
    QDir().mkpath(folder + "/sub");
    SettingsFixture::writeFile(folder + "/sub/in.ini", "");
    SettingsFixture::writeFile(folder + "/Other.ini", "");
    const QString fromFolder = QDir(folder).relativeFilePath(outside.filePath("x.ini")); // "../xyz/x.ini"
    ASSERT_TRUE(fromFolder.startsWith("../"));

    struct Case {
        QString value;
        bool refused;
        QString profile;
    };
    // The place is judged on the cleaned path: "sub/../../xyz/x.ini" becomes "../xyz/x.ini" and is
    // refused, while "sub/../Other.ini" stays inside. An accepted value is joined to the folder as
    // typed, so the expected paths keep their dots.
    const Case cases[] = {
        {fromFolder, true, defaultProfile},
        {outside.filePath("x.ini"), true, defaultProfile}, // absolute
        {"..", true, defaultProfile},
        {"sub/../../" + fromFolder.mid(3), true, defaultProfile}, // leaves the folder only after cleaning
        {"sub/../Other.ini", false, folder + "/sub/../Other.ini"},
        {"sub/in.ini", false, folder + "/sub/in.ini"},
        {"./Other.ini", false, folder + "/./Other.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        const CommandLine cl = run({"-profile=" + c.value});
        EXPECT_EQ(cl.profileFileName, c.profile);
        // ASSERT stops here on a wrong count, since warnings[0] is read next.
        ASSERT_EQ(cl.warnings.size(), c.refused ? 1 : 0);
        if (c.refused) {
            EXPECT_TRUE(cl.warnings[0].contains("-profile=" + c.value)) << cl.warnings[0].toStdString();
            EXPECT_TRUE(cl.warnings[0].contains(defaultProfile));
        }
    }
    // A refused option after an accepted one: the default profile is used.
    EXPECT_EQ(run({"-profile=Other.ini", "-profile=" + fromFolder}).profileFileName, defaultProfile);
}

TEST_F(CommandLineTest, OptionTextAnywhereMatchesAndValueIsCutByLength)
{
    // "x-profile=a.ini" matches; its value starts at character 10: "=a.ini".
    SettingsFixture::writeFile(folder + "/=a.ini", "");
    // "-profile=" has nine characters, so nine are cut from the front wherever the option text was
    // found. Here that removes "x-profile" and leaves the '='.
    EXPECT_EQ(run({"x-profile=a.ini"}).profileFileName, folder + "/=a.ini");
}

TEST_F(CommandLineTest, DumpWinsOverEverythingElse)
{
    EXPECT_TRUE(run({"-parameters=3=30", "-Dump_Default_Language"}).dumpDefaultLanguage);
}

TEST_F(CommandLineTest, SecondPassStopsAfterAllThreeOptionsAndAnUnknownArgument)
{
    // The fourth argument is no option and comes after all three have been seen, so reading ends
    // there. Without that stop the later "2=b" would replace "1=a".
    const CommandLine cl = run({"-profile=x", "-delimiters=;", "-parameters=1=a", "stop", "-parameters=2=b"});
    EXPECT_EQ(cl.overrides, "1=a");
}

} // namespace
} // namespace okulon::test
