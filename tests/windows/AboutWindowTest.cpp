/*
 * Checks that a language text fills the about window's captions line by line, and that the window
 * shows a version number and hides on OK. The fixture stacks a parameter store, a localisation,
 * the profiles and the window, each built on those before it. The language test hands the window's
 * caption tree to the localisation before it applies a text, since the captions are changed
 * through that tree.
 */
#include "AboutWindow.h"
#include "Localisation.h"
#include "ParameterStore.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace okulon::test {
namespace {

class AboutWindowTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the folder outlives the objects
    // given its path, and the window goes before the profiles.
    QTemporaryDir dir;
    ParameterStore store;
    Localisation localisation{store, dir.path()};
    Profiles profiles{store, localisation, dir.path() + "/okulon"};
    AboutWindow about{profiles};
};

TEST_F(AboutWindowTest, LanguagesPutEachLineOnItsComponent)
{
    localisation.setLocalisedWindow(Localisation::FAbout, about.captions());
    // The version has no line in the caption section, so the text read here must survive both
    // languages.
    const QString version = about.lVersion->text();
    // English comes last, because the literal checks after the loop expect its words.
    for (BuiltinLanguage language : {BuiltinLanguage::Russian, BuiltinLanguage::English}) {
        SCOPED_TRACE(static_cast<int>(language));
        const QStringList text = BuiltinLanguageText(language);
        const QStringList section = ExtractSection(text, Localisation::FirstCaptionSection + Localisation::FAbout);
        ASSERT_EQ(section.size(), AboutWindow::CaptionLines);
        EXPECT_EQ(CaptionCount(*about.captions()), AboutWindow::CaptionLines);

        localisation.ApplyLanguageText(text);
        const QStringList shown{about.windowTitle(), about.OKButton->text(), about.lProduct->text(),
                                about.lReleased->text(), about.lReleaseDate->text()};
        EXPECT_EQ(shown, section);
        EXPECT_EQ(about.OKButton->text(), "OK");
        EXPECT_EQ(about.lVersion->text(), version);
    }
    EXPECT_EQ(about.windowTitle(), "About");
    EXPECT_EQ(about.lReleaseDate->text(), "March, 2016");
}

TEST_F(AboutWindowTest, ShowsTheBuildVersionAndHidesOnOk)
{
    EXPECT_TRUE(about.lVersion->text().contains(QRegularExpression(QStringLiteral("\\d+\\.\\d+"))));
    about.show();
    about.OKButton->click();
    EXPECT_FALSE(about.isVisible());
}

} // namespace
} // namespace okulon::test
