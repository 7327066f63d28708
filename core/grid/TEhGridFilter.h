#pragma once

#include "core/grid/TBaseGridFilter.h"
#include "platform/data/Value.h"
#include "platform/ui/grid/DataGrid.h"

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QVector>

class QAction;
namespace ravel {
class Field;
}

/// The filter strip bound to a DataGrid: its menu lists the grid's visible columns (multi-level titles as
/// submenus), the chosen column's title turns red, and its condition with the window's base filter is the
/// grid's outer filter, under the grid's own title row.
class TEhGridFilter : public TBaseGridFilter {
    Q_OBJECT
public:
    explicit TEhGridFilter(QWidget* parent = nullptr);
    ~TEhGridFilter() override;

    ravel::DataGrid* DBGrid() const { return m_grid; }
    /// Binds the grid and builds the menu; the column chosen before stays chosen, with its value, when the
    /// grid still shows its field, else the strip starts over from "Показывать все".
    void SetDBGrid(ravel::DataGrid* grid);
    /// Chooses the first column that shows the field.
    void SetField(ravel::Field* field);

    void ApplyFilter() override;
    void SelectColumn(const QString& title) override;
    void BuildColumnMenu() override;
    void ClearValue() override;

    /// The grid column being filtered, -1 for none.
    int chosenColumn() const { return m_chosen; }

private:
    void menuClicked(QAction* item);
    /// The editor of the chosen column, and the filter.
    void chooseColumn();
    void markTitle();
    void restoreMarked();
    QVector<int> columnsInOrder() const;

    QPointer<ravel::DataGrid> m_grid;
    QStringList m_titles;     // the full title each column item stands for
    QStringList m_itemFields; // and that column's field
    QAction* m_checked = nullptr;
    int m_chosen = -1;
    QString m_chosenField;
    QString m_markedField; // the column whose title is red, with the colour it had
    QColor m_markedColor;
    QString m_rememberedField; // the column marked before the last change of column
    ravel::Value m_key;
};
