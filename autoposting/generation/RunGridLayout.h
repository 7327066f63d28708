#pragma once

#include <QList>
#include <QString>

class QAction;
class QWidget;

namespace ravel {
class DataGrid;
} // namespace ravel

/// The grid layout a run window keeps per business (under RegKeyPath() + "\q" + the window's name + the
/// business id), the count of frozen columns with it, and its "Настройка": the archive's grid settings
/// dialog, after whose OK the grid takes the frozen columns chosen and its layout is saved at once.
class RunGridLayout {
public:
    RunGridLayout(ravel::DataGrid* grid, const QString& windowName) : m_grid(grid), m_name(windowName) {}

    /// Restores the layout and the frozen columns saved for the business; from now on save() writes there.
    void load(qint64 business);
    /// Nothing before a load.
    void save() const;
    void edit();
    /// The grid's context menu: "Настройка" (named aSet, owned by owner), a separator, then more. Call
    /// on the layout the window keeps: the menu edits this object.
    QAction* addMenu(QWidget* owner, const QList<QAction*>& more);

private:
    ravel::DataGrid* m_grid;
    QString m_name;
    QString m_key;
    int m_frozen = 0;
};
