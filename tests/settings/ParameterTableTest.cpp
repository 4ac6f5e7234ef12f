#include "ParameterTable.h"

#include "ColourText.h"
#include "KeyAction.h"
#include "ValueText.h"

#include <gtest/gtest.h>

namespace okulon {
namespace {

// A row out of place would give every parameter after it its neighbour's
// value, editor and colour.
TEST(ParameterTable, HoldsEveryParameterInNumberOrder)
{
    for (std::size_t i = 0; i < ParameterTable.size(); ++i)
        EXPECT_EQ(ParameterTable[i].number, static_cast<int>(i) + 1);
    EXPECT_EQ(ParameterRowOf(0), nullptr);
    EXPECT_EQ(ParameterRowOf(static_cast<int>(ParameterTable.size()) + 1), nullptr);
    EXPECT_EQ(BuiltinValues().size(), BuiltinParameterCount);
    EXPECT_EQ(BuiltinValue(BuiltinParameterCount + 1), QString());
}

// Each value, built-in or of the default profile, is one its kind reads
// without repair; each colour is one the grid can paint.
TEST(ParameterTable, ValuesFitTheirKind)
{
    for (const ParameterRow& row : ParameterTable) {
        SCOPED_TRACE(row.number);
        for (const char* value : {row.value, row.profileValue}) {
            if (!value)
                continue;
            const QString text = QString::fromUtf8(value);
            switch (row.kind) {
            case ParamKind::Number:
                EXPECT_TRUE(ParseWholeInt(text).has_value()) << value;
                break;
            case ParamKind::View:
                EXPECT_TRUE(text == "0" || text == "1") << value;
                break;
            case ParamKind::KeyAction: {
                KeyAction entry;
                EXPECT_FALSE(ParseKeyAction(value, entry).has_value()) << value;
                break;
            }
            case ParamKind::Text:
                break;
            }
        }
        const QString colour = ParameterColourText(row.number);
        EXPECT_TRUE(colour.isEmpty() || IsColourText(colour)) << row.colour;
    }
}

TEST(ParameterTable, EditorsFollowTheKindUnlessARowNamesOne)
{
    struct Case {
        Param parameter;
        const char* editor;
    };
    const Case cases[] = {
        {Param::LanguageFile, "O"}, {Param::StructureFile, "O"}, {Param::StructureColour, "C"},
        {Param::SamplesFolder, "D"}, {Param::Wlim, "K"},         {Param::ShowEventLog, "K"},
        {Param::Row0Key, "A"},       {Param::NoSampleKey, "A"},  {Param::ReceivingProgram, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditorKind(ParamNumber(c.parameter)), QString::fromLatin1(c.editor)) << ParamNumber(c.parameter);
    EXPECT_EQ(EditorKind(0), QString());
    EXPECT_EQ(EditorKind(1000), QString());
}

// The default profile names every parameter it holds once, in order, with
// the built-in value unless its own differs.
TEST(ParameterTable, DefaultProfileHoldsItsParametersInOrder)
{
    const QStringList lines = DefaultProfileLines();
    const int count = static_cast<int>(lines.indexOf(QStringLiteral("ParameterCount=125")));
    ASSERT_GE(count, 0);
    EXPECT_EQ(lines.at(count - 1), "[TApplication.FormSettings_1]");
    for (int n = 1; n <= DefaultProfileParameterCount; ++n) {
        const QString expected = n == ParamNumber(Param::TargetLeft) ? QStringLiteral("150") : BuiltinValue(n);
        EXPECT_EQ(lines.at(count + n), QStringLiteral("ParameterItem%1=%2").arg(n).arg(expected));
    }
    EXPECT_EQ(lines.at(count + DefaultProfileParameterCount + 1), "SGColumnWidth1=100");
}

} // namespace
} // namespace okulon
