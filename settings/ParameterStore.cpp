/*
 * Keeps the rows of values and comments and announces changes by signals. The store starts with no
 * rows: setValues gives it as many as its list has, and setComments fills only rows that exist, so
 * values come first. Reading by parameter number can also write: an unusable cell is replaced by
 * its built-in default, and valuesChanged goes out during the read.
 */
#include "ParameterStore.h"

#include "ParameterTable.h"
#include "ColourText.h"
#include "Localisation.h"
#include "ValueText.h"

namespace okulon {

ParameterStore::ParameterStore(QObject* parent)
    : QObject(parent)
    , m_commentList(ExtractSection(BuiltinLanguageText(BuiltinLanguage::English), Localisation::CommentSection)
                        .mid(0, InitialCommentCount))
{
}

QString ParameterStore::defaultLine(int row)
{
    return BuiltinValue(row + 1);
}

std::optional<Color> ParameterStore::rowColour(int row)
{
    const QString text = ParameterColourText(row + 1);
    if (!IsColourText(text))
        return std::nullopt;
    return ColourFromText(TrimBlanks(text));
}

// The row must already be checked by the caller, since the vector is indexed without a test. The
// signal goes out even when the text equals the old value.
void ParameterStore::writeValue(int row, const QString& text)
{
    m_rows[static_cast<std::size_t>(row)].value = text;
    emit valuesChanged(row, row);
}

// A number without a row gives NoIntValue, so callers can tell it from a stored 0. If cell 5 holds
// "abc", this call returns 0 and writes the default "20", and the next call returns 20.
std::int32_t ParameterStore::GetParamInt(int n)
{
    if (!hasRowFor(n))
        return NoIntValue;
    const auto parsed = ParseWholeInt(m_rows[static_cast<std::size_t>(n - 1)].value);
    // A cell that spells out NoIntValue itself counts as damaged, otherwise it would look like a
    // missing row.
    if (!parsed || *parsed == NoIntValue) {
        // Repair from the built-in defaults; this read still gives 0.
        writeValue(n - 1, defaultLine(n - 1));
        return 0;
    }
    return *parsed;
}

// Without a row the built-in default is returned and nothing is stored. A blank cell is refilled
// first; where the default is empty too, each read writes and signals again.
QString ParameterStore::paramText(int n)
{
    if (!hasRowFor(n))
        return defaultLine(n - 1);
    if (TrimBlanks(m_rows[static_cast<std::size_t>(n - 1)].value).isEmpty())
        writeValue(n - 1, defaultLine(n - 1));
    return m_rows[static_cast<std::size_t>(n - 1)].value;
}

std::string ParameterStore::GetParamText(int n)
{
    return paramText(n).toStdString();
}

void ParameterStore::setParamText(int n, const QString& text)
{
    if (!hasRowFor(n))
        return; // there is no cell to write
    writeValue(n - 1, text);
}

void ParameterStore::SetParamInt(int n, std::int32_t value)
{
    setParamText(n, QString::number(value));
}

void ParameterStore::SetParamText(int n, const std::string& text)
{
    setParamText(n, QString::fromStdString(text));
}

void ParameterStore::setRowCount(int count)
{
    count = std::max(count, 0);
    if (count == rows())
        return;
    m_rows.resize(static_cast<std::size_t>(count));
    emit rowCountChanged(count);
}

QString ParameterStore::value(int row) const
{
    return row >= 0 && row < rows() ? m_rows[static_cast<std::size_t>(row)].value : QString();
}

QString ParameterStore::comment(int row) const
{
    return row >= 0 && row < rows() ? m_rows[static_cast<std::size_t>(row)].comment : QString();
}

void ParameterStore::setValue(int row, const QString& text)
{
    if (row >= 0 && row < rows())
        writeValue(row, text);
}

void ParameterStore::setComment(int row, const QString& text)
{
    if (row < 0 || row >= rows())
        return;
    m_rows[static_cast<std::size_t>(row)].comment = text;
    emit commentsChanged(row, row);
}

QStringList ParameterStore::values() const
{
    QStringList out;
    out.reserve(rows());
    for (const Row& row : m_rows)
        out.append(row.value);
    return out;
}

// The row count changes first, so listeners to rowCountChanged still see the old values in the
// rows that stay. An empty list removes all rows and sends no valuesChanged.
void ParameterStore::setValues(const QStringList& values)
{
    setRowCount(static_cast<int>(values.size()));
    for (int row = 0; row < rows(); ++row)
        m_rows[static_cast<std::size_t>(row)].value = values.at(row);
    if (rows() > 0)
        emit valuesChanged(0, rows() - 1);
}

void ParameterStore::setComments(const QStringList& comments)
{
    for (int row = 0; row < rows(); ++row)
        m_rows[static_cast<std::size_t>(row)].comment = row < comments.size() ? comments.at(row) : QString();
    if (rows() > 0)
        emit commentsChanged(0, rows() - 1);
}

bool ParameterStore::isRowHidden(int row) const
{
    return row < 0 || row >= rows() || m_rows[static_cast<std::size_t>(row)].hidden;
}

void ParameterStore::applyRowVisibility()
{
    for (Row& row : m_rows)
        row.hidden = row.comment.isEmpty();
    emit rowVisibilityChanged();
}

// Asking for the width already set succeeds without a signal.
bool ParameterStore::setValueColumnWidth(int width)
{
    if (width < MinValueColumnWidthPx || width > MaxValueColumnWidthPx)
        return false;
    if (width == m_valueColumnWidth)
        return true;
    m_valueColumnWidth = width;
    emit valueColumnWidthChanged(width);
    return true;
}

} // namespace okulon
