// What the program knows of each numbered parameter, in one table: its
// built-in value, the value the default profile gives it where that differs,
// what kind of value it holds, the editor its row in the settings grid opens
// and the colour of its number cell. The built-in values, the default profile
// and the grid are all made from it.
#pragma once

#include "ParameterIds.h"

#include <QString>
#include <QStringList>

#include <array>

namespace okulon {

enum class ParamKind {
    Text,
    Number,    // a whole number
    View,      // 1 shows a window or a part of the main window, 0 hides it
    KeyAction, // a key code and an action ("32 2")
};

struct ParameterRow {
    int number;
    const char* value;        // the built-in value
    const char* profileValue; // the default profile's value; null: the built-in one
    ParamKind kind;
    char editor;              // 'O' a file, 'D' a folder, 'C' a colour; 0: the one of its kind
    const char* colour;       // the number cell's background as RRGGBB; "" for none
};

// Parameters 1 to 132; the built-in values are those of the first
// BuiltinParameterCount, the default profile holds the first
// DefaultProfileParameterCount. The rows past them have a colour only.
inline constexpr int BuiltinParameterCount = 128;
inline constexpr int DefaultProfileParameterCount = 125;
extern const std::array<ParameterRow, 132> ParameterTable;

// The row of parameter n; null when the table has none.
const ParameterRow* ParameterRowOf(int n);
inline const ParameterRow* ParameterRowOf(Param p) { return ParameterRowOf(ParamNumber(p)); }

// The built-in value of parameter n ("" beyond them), and all of them in order.
QString BuiltinValue(int n);
QStringList BuiltinValues();

// The editor letter of parameter n's grid row: 'O', 'D', 'C', 'K' for a
// number, 'A' for a key and action; "" for none.
QString EditorKind(int n);

// The number cell's colour text of parameter n; "" for none.
QString ParameterColourText(int n);

// The default profile, line by line, as Reset Profile writes it.
QStringList DefaultProfileLines();

} // namespace okulon
