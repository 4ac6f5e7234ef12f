#include "ParameterTableModel.h"

#include "ParameterStore.h"

#include <QColor>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace okulon {

ParameterTableModel::ParameterTableModel(const ParameterStore& store, Edits edits, QObject* parent)
    : QAbstractTableModel(parent)
    , m_store(store)
    , m_edits(std::move(edits))
    , m_rows(store.rows())
{
    connect(&m_store, &ParameterStore::rowCountChanged, this, &ParameterTableModel::followRowCount);
    connect(&m_store, &ParameterStore::valuesChanged, this, [this](int first, int last) {
        emit dataChanged(index(first, ValueColumn), index(last, ValueColumn));
    });
    connect(&m_store, &ParameterStore::commentsChanged, this, [this](int first, int last) {
        emit dataChanged(index(first, CommentColumn), index(last, CommentColumn));
    });
    connect(&m_store, &ParameterStore::rowVisibilityChanged, this, &ParameterTableModel::layoutMetricsChanged);
    connect(&m_store, &ParameterStore::valueColumnWidthChanged, this,
        &ParameterTableModel::recomputeCommentColumnWidth);
    m_commentColumnWidth = CommentColumnWidth(m_windowWidth, IndexColumnWidthPx, m_store.valueColumnWidth());
}

void ParameterTableModel::followRowCount(int rows)
{
    if (rows > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else if (rows < m_rows) {
        beginRemoveRows(QModelIndex(), rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
}

int ParameterTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int ParameterTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ParameterTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case IndexColumn:
            return QString::number(index.row());
        case ValueColumn:
            return m_store.value(index.row());
        case CommentColumn:
            return m_store.comment(index.row());
        }
        break;
    case Qt::BackgroundRole:
        if (index.column() == IndexColumn) {
            if (const auto c = ParameterStore::rowColour(index.row()))
                return QColor(*c & 0xFF, (*c >> 8) & 0xFF, (*c >> 16) & 0xFF);
        }
        break;
    default:
        break;
    }
    return {};
}

bool ParameterTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_rows)
        return false;
    // The store announces the change; dataChanged follows from there.
    if (index.column() == ValueColumn)
        m_edits.value(index.row(), value.toString());
    else if (index.column() == CommentColumn)
        m_edits.comment(index.row(), value.toString());
    else
        return false;
    return true;
}

Qt::ItemFlags ParameterTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() != IndexColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

int ParameterTableModel::rowHeight(int row) const
{
    return m_store.isRowHidden(row) ? 0 : DefaultRowHeightPx;
}

int ParameterTableModel::columnWidth(int column) const
{
    switch (column) {
    case IndexColumn:
        return IndexColumnWidthPx;
    case ValueColumn:
        return m_store.valueColumnWidth();
    case CommentColumn:
        return m_commentColumnWidth;
    }
    return 0;
}

void ParameterTableModel::setWindowWidth(int width)
{
    m_windowWidth = width;
    recomputeCommentColumnWidth();
}

int ParameterTableModel::CommentColumnWidth(int windowWidth, int indexColumnWidth, int valueColumnWidth)
{
    // The widths come from a profile and may be any whole number: subtract in
    // 64 bits, where no int can overflow, and saturate.
    const std::int64_t width = std::int64_t{windowWidth} - indexColumnWidth - valueColumnWidth - WindowMarginPx;
    return static_cast<int>(std::clamp<std::int64_t>(width, std::numeric_limits<int>::min(),
        std::numeric_limits<int>::max()));
}

void ParameterTableModel::recomputeCommentColumnWidth()
{
    const int width = CommentColumnWidth(m_windowWidth, IndexColumnWidthPx, m_store.valueColumnWidth());
    if (width != m_commentColumnWidth) {
        m_commentColumnWidth = width;
        emit layoutMetricsChanged();
    }
}

} // namespace okulon
