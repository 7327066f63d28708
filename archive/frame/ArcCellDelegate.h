#pragma once

#include <QStyledItemDelegate>

namespace ravel {
class DataGrid;
}

/// Paints the archive grid's cells: the visa, kind and nature icons, the red frame of a cell lacking data,
/// bold rows, red bold names of unapproved objects and the pale background of incomplete rows.
class ArcCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    /// kindField: the column that shows the kind's icon instead of its text.
    ArcCellDelegate(ravel::DataGrid* grid, QObject* parent = nullptr,
                    const QString& kindField = QStringLiteral("OperVidName"));
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    /// The picture of an icon index of ArcRowLook; null for NoIcon.
    static QPixmap icon(int index);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    ravel::DataGrid* m_grid;
    QString m_kindField;
};
