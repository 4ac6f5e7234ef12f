/*
 * Turns one table of numbered parameters into the built-in values, the editor letters and colours
 * of the grid rows, and the text of the default profile. Lookups go by position: parameter n is
 * read at index n - 1 and the number column is never compared, so the rows must stay in order and
 * without gaps. The table is longer than the lists made from it: built-in values stop at 128 and
 * the default profile at 125, while colours and editor letters reach row 132. ParameterRowOf hands
 * out pointers into the table itself, and the other functions build new strings.
 */
#include "ParameterTable.h"

namespace okulon {

// clang-format off
const std::array<ParameterRow, 132> ParameterTable = {{
    {1,   "VALUES",         nullptr, ParamKind::Text,      0,   ""}, // ColumnTitles
    {2,   "Eng",            nullptr, ParamKind::Text,      'O', "8080FF"}, // LanguageFile
    {3,   "",               nullptr, ParamKind::Text,      0,   ""},
    {4,   "20",             nullptr, ParamKind::Number,    0,   "FF0000"}, // Wlim
    {5,   "20",             nullptr, ParamKind::Number,    0,   "FF0000"}, // FramesPerSecond
    {6,   "3",              nullptr, ParamKind::Number,    0,   "FF0000"}, // MaxTargetShift
    {7,   "20",             nullptr, ParamKind::Number,    0,   "FF0000"}, // FramesBeforeSearch
    {8,   "0",              nullptr, ParamKind::Number,    0,   "FF0000"}, // ProximityInfluence
    {9,   "0",              nullptr, ParamKind::Number,    0,   "FF0000"}, // VideoMirror
    {10,  "C",              nullptr, ParamKind::Text,      0,   "FF0000"}, // SearchAlignment
    {11,  "",               nullptr, ParamKind::Text,      0,   ""},
    {12,  "Okulon.dat",     nullptr, ParamKind::Text,      'O', "CD0000"}, // StructureFile
    {13,  "100",            nullptr, ParamKind::Number,    0,   "CD0000"}, // MaxStructurePoints
    {14,  "1",              nullptr, ParamKind::Number,    0,   "CD0000"}, // StructurePointWidth
    {15,  "1",              nullptr, ParamKind::Number,    0,   "CD0000"}, // StructurePointHeight
    {16,  "111111111",      nullptr, ParamKind::Text,      0,   "CD0000"}, // ChannelFormula
    {17,  "",               nullptr, ParamKind::Text,      0,   ""},
    {18,  "FFFFFF",         nullptr, ParamKind::Text,      'C', "FF7F00"}, // StructureColour
    {19,  "80",             nullptr, ParamKind::Number,    0,   "FF7F00"}, // StructureScale
    {20,  "",               nullptr, ParamKind::Text,      0,   ""},
    {21,  "120",            nullptr, ParamKind::Number,    0,   "0000FF"}, // SampleWidth
    {22,  "60",             nullptr, ParamKind::Number,    0,   "0000FF"}, // SampleHeight
    {23,  "4",              nullptr, ParamKind::Number,    0,   "0000FF"}, // MatrixColumns
    {24,  "4",              nullptr, ParamKind::Number,    0,   "0000FF"}, // MatrixRows
    {25,  "140",            nullptr, ParamKind::Number,    0,   "0000FF"}, // TargetWidth
    {26,  "160",            nullptr, ParamKind::Number,    0,   "0000FF"}, // TargetHeight
    {27,  "170",            "150",   ParamKind::Number,    0,   "0000FF"}, // TargetLeft
    {28,  "75",             nullptr, ParamKind::Number,    0,   "0000FF"}, // TargetTop
    {29,  "",               nullptr, ParamKind::Text,      0,   ""},
    {30,  "",               nullptr, ParamKind::Text,      0,   ""},
    {31,  "",               nullptr, ParamKind::Text,      0,   ""},
    {32,  "1",              nullptr, ParamKind::View,      0,   "FFD700"}, // ShowStructure
    {33,  "1",              nullptr, ParamKind::View,      0,   "FFD700"}, // ShowStatistics
    {34,  "1",              nullptr, ParamKind::View,      0,   "FFD700"}, // ShowVideo
    {35,  "0",              nullptr, ParamKind::Number,    0,   "FFD700"}, // ListPanelHeight
    {36,  "",               nullptr, ParamKind::Text,      0,   ""},
    {37,  "",               nullptr, ParamKind::Text,      0,   ""},
    {38,  "",               nullptr, ParamKind::Text,      0,   ""},
    {39,  "",               nullptr, ParamKind::Text,      0,   ""},
    {40,  "",               nullptr, ParamKind::Text,      0,   ""},
    {41,  "",               nullptr, ParamKind::Text,      0,   ""},
    {42,  "",               nullptr, ParamKind::Text,      0,   ""},
    {43,  "",               nullptr, ParamKind::Text,      0,   ""},
    {44,  "",               nullptr, ParamKind::Text,      0,   ""},
    {45,  "",               nullptr, ParamKind::Text,      0,   ""},
    {46,  "0",              nullptr, ParamKind::Number,    0,   "FF34B3"}, // AutomaticRecognition
    {47,  "0",              nullptr, ParamKind::Number,    0,   "FF34B3"}, // ReportInterval
    {48,  "0",              nullptr, ParamKind::Number,    0,   "FF34B3"}, // BrightnessThreshold
    {49,  "Eye_2S1P2M.dat", nullptr, ParamKind::Text,      'O', "FF34B3"}, // CalibrationScript
    {50,  "1",              nullptr, ParamKind::Number,    0,   "FF34B3"}, // TimeFrame
    {51,  "",               nullptr, ParamKind::Text,      'D', "FF34B3"}, // SamplesFolder
    {52,  "",               nullptr, ParamKind::Text,      0,   ""},
    {53,  "",               nullptr, ParamKind::Text,      0,   ""},
    {54,  "",               nullptr, ParamKind::Text,      0,   ""},
    {55,  "",               nullptr, ParamKind::Text,      0,   ""},
    {56,  "",               nullptr, ParamKind::Text,      0,   ""},
    {57,  "",               nullptr, ParamKind::Text,      0,   ""},
    {58,  "",               nullptr, ParamKind::Text,      0,   ""},
    {59,  "",               nullptr, ParamKind::Text,      0,   ""},
    {60,  "",               nullptr, ParamKind::Text,      0,   ""},
    {61,  "0",              nullptr, ParamKind::View,      0,   "FFFF00"}, // ShowAboutWindow
    {62,  "1",              nullptr, ParamKind::View,      0,   "FFFF00"}, // ShowSettingsWindow
    {63,  "1",              nullptr, ParamKind::View,      0,   "FFFF00"}, // ShowMatrixWindow
    {64,  "1",              nullptr, ParamKind::View,      0,   "FFFF00"}, // ShowStripesDiagram
    {65,  "0",              nullptr, ParamKind::View,      0,   "FFFF00"}, // ShowStructuresDiagram
    {66,  "0",              nullptr, ParamKind::View,      0,   "FFFF00"}, // ShowChannelsDiagram
    {67,  "0",              nullptr, ParamKind::View,      0,   "FFFF00"}, // ShowEventLog
    {68,  "0",              nullptr, ParamKind::Number,    0,   "FFFF00"}, // Spare68
    {69,  "",               nullptr, ParamKind::Text,      0,   ""},
    {70,  "",               nullptr, ParamKind::Text,      0,   ""},
    {71,  "",               nullptr, ParamKind::Text,      0,   ""},
    {72,  "",               nullptr, ParamKind::Text,      0,   ""},
    {73,  "",               nullptr, ParamKind::Text,      0,   ""},
    {74,  "",               nullptr, ParamKind::Text,      0,   ""},
    {75,  "",               nullptr, ParamKind::Text,      0,   ""},
    {76,  "",               nullptr, ParamKind::Text,      0,   ""},
    {77,  "",               nullptr, ParamKind::Text,      0,   ""},
    {78,  "",               nullptr, ParamKind::Text,      0,   ""},
    {79,  "",               nullptr, ParamKind::Text,      0,   ""},
    {80,  "",               nullptr, ParamKind::Text,      0,   ""},
    {81,  "",               nullptr, ParamKind::Text,      0,   ""},
    {82,  "",               nullptr, ParamKind::Text,      0,   ""},
    {83,  "",               nullptr, ParamKind::Text,      0,   ""},
    {84,  "",               nullptr, ParamKind::Text,      0,   ""},
    {85,  "",               nullptr, ParamKind::Text,      0,   ""},
    {86,  "",               nullptr, ParamKind::Text,      0,   ""},
    {87,  "",               nullptr, ParamKind::Text,      0,   ""},
    {88,  "",               nullptr, ParamKind::Text,      0,   ""},
    {89,  "",               nullptr, ParamKind::Text,      0,   ""},
    {90,  "",               nullptr, ParamKind::Text,      0,   ""},
    {91,  "",               nullptr, ParamKind::Text,      0,   ""},
    {92,  "",               nullptr, ParamKind::Text,      0,   ""},
    {93,  "",               nullptr, ParamKind::Text,      0,   ""},
    {94,  "",               nullptr, ParamKind::Text,      0,   ""},
    {95,  "",               nullptr, ParamKind::Text,      0,   ""},
    {96,  "",               nullptr, ParamKind::Text,      0,   ""},
    {97,  "",               nullptr, ParamKind::Text,      0,   ""},
    {98,  "",               nullptr, ParamKind::Text,      0,   ""},
    {99,  "",               nullptr, ParamKind::Text,      0,   ""},
    {100, "",               nullptr, ParamKind::Text,      0,   ""},
    {101, "Clavirex",       nullptr, ParamKind::Text,      0,   "5283FE"}, // ReceivingProgram
    {102, "P",              nullptr, ParamKind::Text,      0,   "5283FE"}, // SendMethod
    {103, "",               nullptr, ParamKind::Text,      0,   "5283FE"}, // ExtraKey1
    {104, "",               nullptr, ParamKind::Text,      0,   "5283FE"}, // ExtraKey2
    {105, "",               nullptr, ParamKind::Text,      0,   "5283FE"}, // ExtraKey3
    {106, "",               nullptr, ParamKind::Text,      0,   "5283FE"}, // ExtraKey4
    {107, "",               nullptr, ParamKind::Text,      0,   ""},
    {108, "",               nullptr, ParamKind::Text,      0,   ""},
    {109, "",               nullptr, ParamKind::Text,      0,   ""},
    {110, "",               nullptr, ParamKind::Text,      0,   ""},
    {111, "32 2",           nullptr, ParamKind::KeyAction, 0,   "5283FE"}, // NoSampleKey
    {112, "32 2",           nullptr, ParamKind::KeyAction, 0,   "5283FE"}, // Row0Key
    {113, "32 1",           nullptr, ParamKind::KeyAction, 0,   "5283FE"},
    {114, "32 1",           nullptr, ParamKind::KeyAction, 0,   "5283FE"},
    {115, "",               nullptr, ParamKind::KeyAction, 0,   "5283FE"},
    {116, "",               nullptr, ParamKind::Text,      0,   "5283FE"}, // Spare116
    {117, "",               nullptr, ParamKind::Text,      0,   "5283FE"},
    {118, "",               nullptr, ParamKind::Text,      0,   "5283FE"},
    {119, "",               nullptr, ParamKind::Text,      0,   "5283FE"},
    {120, "",               nullptr, ParamKind::Text,      0,   "5283FE"},
    {121, "",               nullptr, ParamKind::Text,      0,   "5283FE"},
    {122, "",               nullptr, ParamKind::Text,      0,   "5283FE"},
    {123, "",               nullptr, ParamKind::Text,      0,   "5283FE"},
    {124, "",               nullptr, ParamKind::Text,      0,   "5283FE"},
    {125, "",               nullptr, ParamKind::Text,      0,   "5283FE"},
    {126, "",               nullptr, ParamKind::Text,      0,   "5283FE"},
    {127, "",               nullptr, ParamKind::Text,      0,   "5283FE"},
    {128, "",               nullptr, ParamKind::Text,      0,   "5283FE"},
    {129, "",               nullptr, ParamKind::Text,      0,   "5283FE"},
    {130, "",               nullptr, ParamKind::Text,      0,   "5283FE"},
    {131, "",               nullptr, ParamKind::Text,      0,   "5283FE"},
    {132, "",               nullptr, ParamKind::Text,      0,   "5283FE"},
}};
// clang-format on

namespace {

// The default profile around its parameters: the windows' places, and the
// settings window's own values after the parameters.
constexpr const char* ProfileBeforeParameters[] = {
    "[TApplication.Form_Pol]",
    "Form_Pol_Left=0",
    "Form_Pol_Top=260",
    "Form_Pol_Width=320",
    "Form_Pol_Height=120",
    "",
    "[TApplication.FormLog]",
    "FormLog_Height=0",
    "FormLog_Left=0",
    "FormLog_Top=0",
    "FormLog_Width=0",
    "",
    "[TApplication.RaspGlaz]",
    "RaspGlaz_Height=220",
    "RaspGlaz_Left=0",
    "pic2_Left=0",
    "pic2_Top=24",
    "RaspGlaz_Top=0",
    "RaspGlaz_Width=320",
    "sizx=",
    "sizy=",
    "",
    "[TApplication.FormSettings_1]",
};

// The first five lines still belong to [TApplication.FormSettings_1], the header that ends the
// block before the parameters, so they must stay ahead of the first blank line and the next
// header. A key moved below a later header would land in another window's section. The column
// width of 100 lies within the 24 to 4096 that ParameterStore accepts, and differs from the 40 the
// store uses before a profile is read.
constexpr const char* ProfileAfterParameters[] = {
    "SGColumnWidth1=100",
    "FormSettings_1_Height=580",
    "FormSettings_1_Left=340",
    "FormSettings_1_Top=0",
    "FormSettings_1_Width=580",
    "",
    "[TApplication.Obr_debug]",
    "Obr_debug_Height=160",
    "Obr_debug_Left=0",
    "Obr_debug_Top=420",
    "Obr_debug_Width=320",
    "",
    "[TApplication.Form_sot]",
    "Form_sot_Height=220",
    "Form_sot_Left=0",
    "Form_sot_Top=620",
    "Form_sot_Width=320",
    "",
    "[TApplication.Form_Sco9]",
    "Form_Sco9_Height=0",
    "Form_Sco9_Left=0",
    "Form_Sco9_Top=0",
    "Form_Sco9_Width=0",
};

} // namespace

// The one lookup that covers the whole table, rows 129 to 132 included, which EditorKind and
// ParameterColourText rely on. The pointer leads into the constant table, so it stays valid while
// the program runs and must not be freed. Callers must test it for null before use.
const ParameterRow* ParameterRowOf(int n)
{
    // The limit comes from the table's own size, so added rows are found without a change here. 0,
    // negative numbers and 133 all end in null.
    if (n < 1 || n > static_cast<int>(ParameterTable.size()))
        return nullptr;
    // Numbers count from 1 and the array from 0: parameter 132 is at index 131, the last one.
    return &ParameterTable[static_cast<std::size_t>(n - 1)];
}

// Stops at BuiltinParameterCount rather than at the table's end, so 129 to 132 give an empty text
// although they have rows. Parameter 27 gives "170" here, not the "150" of the default profile,
// because profileValue is not consulted. ParameterStore repairs damaged cells with this text, so a
// repaired cell takes the built-in value and not the profile's.
QString BuiltinValue(int n)
{
    // This check also keeps the index below inside the array, which holds only while
    // BuiltinParameterCount is no larger than the table's 132 rows.
    if (n < 1 || n > BuiltinParameterCount)
        return {};
    return QString::fromUtf8(ParameterTable[static_cast<std::size_t>(n - 1)].value);
}

// Gives 128 texts, with parameter n at index n - 1. Empty values are kept as entries, since
// leaving one out would shift every later parameter to a wrong number. Profiles fills the store
// with this list on a reset, so its length also decides how many rows the store then has.
QStringList BuiltinValues()
{
    QStringList values;
    for (int n = 1; n <= BuiltinParameterCount; ++n)
        values.append(BuiltinValue(n));
    return values;
}

// The row's own editor letter wins over the one its kind implies. Parameter 2 is a Text with 'O'
// and gives "O", parameter 4 is a Number without a letter and gives "K", parameter 111 gives "A",
// and parameter 3, a Text without a letter, gives an empty text. Numbers outside the table give an
// empty text as well, so a caller cannot tell the two cases apart.
QString EditorKind(int n)
{
    const ParameterRow* row = ParameterRowOf(n);
    if (!row)
        return {};
    // Tested before the kind, because the rows with a letter of their own are all of kind Text and
    // would otherwise end with no editor.
    if (row->editor)
        return QString(QLatin1Char(row->editor));
    // The switch names each kind and has no default branch, so a compiler that warns about
    // unhandled enumerators points here when ParamKind grows.
    switch (row->kind) {
    case ParamKind::Number:
    // A View holds 1 or 0, so it shares the number editor. The two kinds differ only in what the
    // value means, not in how it is typed.
    case ParamKind::View:
        return QStringLiteral("K");
    case ParamKind::KeyAction:
        return QStringLiteral("A");
    // Plain text has no special editor and leaves the switch for the empty result below.
    case ParamKind::Text:
        break;
    }
    return {};
}

// Looks in the whole table, so rows 129 to 132 have a colour although they have no built-in value.
// The text is passed on unchecked: ParameterStore::rowColour tests it and treats an empty one as
// no colour. A number outside the table gives an empty text too, so rows added beyond the table
// are simply uncoloured.
QString ParameterColourText(int n)
{
    const ParameterRow* row = ParameterRowOf(n);
    return row ? QString::fromUtf8(row->colour) : QString();
}

// Builds the profile from top to bottom: 23 fixed lines, the count, 125 items and 23 more fixed
// lines, 172 in all. The order matters because a key belongs to the last section header above it,
// and the count and items rely on the header that ends the first block. The lines carry no line
// ends; Profiles::ResetProfileFile joins them when it writes the file.
QStringList DefaultProfileLines()
{
    QStringList lines;
    for (const char* line : ProfileBeforeParameters)
        lines.append(QString::fromUtf8(line));
    // Profiles reads as many items as this count says, so it must come from the same constant as
    // the loop below. A smaller count would leave the last items unread, and a larger one would
    // ask for items that are not there.
    lines.append(QStringLiteral("ParameterCount=%1").arg(DefaultProfileParameterCount));
    for (int n = 1; n <= DefaultProfileParameterCount; ++n) {
        // The table is indexed directly here, which needs DefaultProfileParameterCount to stay
        // within its 132 rows.
        const ParameterRow& row = ParameterTable[static_cast<std::size_t>(n - 1)];
        // A null profileValue means the built-in value, while an empty string would be a real,
        // empty value; the test is therefore on the pointer and not on the text. Only parameter 27
        // has one, so its line reads "ParameterItem27=150" while its built-in value is 170. The
        // value is appended after arg has run, so a percent sign in it would be left alone. The
        // number is written without leading zeros, just as Profiles spells the key when it reads
        // the item.
        lines.append(QStringLiteral("ParameterItem%1=").arg(n)
                     + QString::fromUtf8(row.profileValue ? row.profileValue : row.value));
    }
    // Goes on in the section the items are in; the block brings its own headers for the windows
    // that follow.
    for (const char* line : ProfileAfterParameters)
        lines.append(QString::fromUtf8(line));
    return lines;
}

} // namespace okulon
