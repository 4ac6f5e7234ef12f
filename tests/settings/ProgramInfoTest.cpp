/*
 * Checks which information option is picked from the command line and what the version text
 * contains; both are plain functions, so no fixture is needed.
 */
#include "ProgramInfo.h"

#include <gtest/gtest.h>

namespace okulon::test {
namespace {

TEST(ProgramInfoTest, TheFirstInfoOptionCounts)
{
    struct Case {
        QStringList args;
        InfoOption expected;
    };
    // Arguments are compared whole and with regard to case, and others before the option are
    // passed over: --version after --demo wins over the later --help.
    const Case cases[] = {
        {{}, InfoOption::None},
        {{"--help"}, InfoOption::Help},
        {{"--version"}, InfoOption::Version},
        {{"--demo", "--version", "--help"}, InfoOption::Version},
        {{"-profile=x.ini", "--help"}, InfoOption::Help},
        {{"-profile=--help"}, InfoOption::None}, // a value, not the option
        {{"--HELP", "-help", "--versions"}, InfoOption::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindInfoOption(c.args), c.expected) << c.args.join(' ').toStdString();
}

TEST(ProgramInfoTest, TheVersionTextNamesTheProgramVersionAndLicence)
{
    const QString text = VersionText(QStringLiteral("okulon"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("okulon ") + QStringLiteral(OKULON_TEST_VERSION) + u'\n'))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("GPLv3+")));
}

} // namespace
} // namespace okulon::test
