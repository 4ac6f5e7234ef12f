// The settings window's grid: the parameter store as a three-column table
// (row index, value, comment) with the grid's colours, row heights and column
// widths. It reads the store and hands every edit to the store's owner; every
// change of the store shows here, so that the grid and the store never
// disagree.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <functional>

namespace okulon {

class ParameterStore;

class ParameterTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int IndexColumn = 0;
    static constexpr int ValueColumn = 1;
    static constexpr int CommentColumn = 2;
    static constexpr int ColumnCount = 3;
    static constexpr int DefaultRowHeightPx = 14;
    static constexpr int IndexColumnWidthPx = 40;
    static constexpr int DefaultWindowWidthPx = 580;
    // What the window keeps beside the three columns (frame and scroll bar).
    static constexpr int WindowMarginPx = 50;

    // Where the grid's edits go: a value or a comment typed into a row.
    struct Edits {
        std::function<void(int row, const QString& text)> value;
        std::function<void(int row, const QString& text)> comment;
    };

    ParameterTableModel(const ParameterStore& store, Edits edits, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Rows the store hides are 0 high.
    int rowHeight(int row) const;

    // Column widths in pixels; the comment column takes what the window leaves.
    int columnWidth(int column) const;
    int windowWidth() const { return m_windowWidth; }
    void setWindowWidth(int width);

    // The comment column's width for a window and the other two columns,
    // saturated to the range of int whatever the widths are.
    static int CommentColumnWidth(int windowWidth, int indexColumnWidth, int valueColumnWidth);

signals:
    void layoutMetricsChanged(); // row heights or column widths changed

private:
    void followRowCount(int rows);
    void recomputeCommentColumnWidth();

    const ParameterStore& m_store;
    Edits m_edits;
    int m_rows = 0; // the store's row count as this model last announced it
    int m_windowWidth = DefaultWindowWidthPx;
    int m_commentColumnWidth = 0;
};

} // namespace okulon
