// The numbered parameters: a value and a comment per row, read and written by
// parameter number everywhere in the program. Parameter N lives in row N - 1.
// The settings window shows the rows through its own table model, which
// follows the signals below.
#pragma once

#include "ParameterIds.h"
#include "Ports.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace okulon {

class ParameterStore : public QObject, public IParameters {
    Q_OBJECT

public:
    // The value column's width in the settings grid before a profile sets it.
    static constexpr int DefaultValueColumnWidthPx = 40;
    // The narrowest value column that still shows three digits of the grid's
    // 8-point font, and the widest: no screen shows a wider one.
    static constexpr int MinValueColumnWidthPx = 24;
    static constexpr int MaxValueColumnWidthPx = 4096;
    // Until a language is applied the comment list holds this many of the
    // built-in English comments.
    static constexpr int InitialCommentCount = 124;

    explicit ParameterStore(QObject* parent = nullptr);

    // Typed access by parameter number (1-based) or name.
    using IParameters::GetParamInt;
    using IParameters::GetParamText;
    using IParameters::SetParamInt;
    using IParameters::SetParamText;
    std::int32_t GetParamInt(int n) override;
    std::string GetParamText(int n) override;
    void SetParamInt(int n, std::int32_t value) override;
    void SetParamText(int n, const std::string& text) override;
    QString paramText(int n);
    QString paramText(Param p) { return paramText(ParamNumber(p)); }
    void setParamText(int n, const QString& text);
    void setParamText(Param p, const QString& text) { setParamText(ParamNumber(p), text); }

    // Built-in default of row `row` ("" beyond the list).
    static QString defaultLine(int row);
    // Built-in colour of row `row`, for its index cell; none for most rows.
    static std::optional<Color> rowColour(int row);

    // Whole-table operations for loading, resetting and languages.
    int rows() const { return static_cast<int>(m_rows.size()); }
    void setRowCount(int count);
    QString value(int row) const;
    QString comment(int row) const;
    void setValue(int row, const QString& text); // as typed into the grid; no row, no change
    void setComment(int row, const QString& text);
    QStringList values() const;
    void setValues(const QStringList& values); // row count := number of values
    void setComments(const QStringList& comments); // rows beyond the list get ""

    // The comment list of the current language, copied into the comments on reset.
    const QStringList& commentList() const { return m_commentList; }
    void setCommentList(const QStringList& comments) { m_commentList = comments; }

    // Rows whose comment was empty when the language was last applied are
    // hidden from the grid; new rows show until then. Rows that do not exist
    // count as hidden.
    bool isRowHidden(int row) const;
    void applyRowVisibility();

    // The grid's value column width, kept in the profile. A width outside
    // MinValueColumnWidthPx..MaxValueColumnWidthPx is refused: false, and the
    // width stays as it was.
    int valueColumnWidth() const { return m_valueColumnWidth; }
    bool setValueColumnWidth(int width);

signals:
    void rowCountChanged(int rows);
    void valuesChanged(int firstRow, int lastRow);
    void commentsChanged(int firstRow, int lastRow);
    void rowVisibilityChanged();
    void valueColumnWidthChanged(int width);

private:
    struct Row {
        QString value;
        QString comment;
        bool hidden = false;
    };

    bool hasRowFor(int n) const { return n >= 1 && n <= rows(); }
    void writeValue(int row, const QString& text);

    std::vector<Row> m_rows;
    QStringList m_commentList;
    int m_valueColumnWidth = DefaultValueColumnWidthPx;
};

} // namespace okulon
