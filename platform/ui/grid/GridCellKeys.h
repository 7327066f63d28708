#pragma once

#include <QHash>
#include <QModelIndex>
#include <QObject>
#include <QPointer>

class QComboBox;
class QTableView;
class QWidget;

namespace ravel {

/// The data-entry keys of a table edited in its cells, whether through widgets put into the cells or
/// through the view's own editors:
/// - Enter ends the cell's edit (an open editor commits first) and moves to the next cell that takes input:
///   along the row in display order, then from the first column of the next row; past the last row's last
///   cell it wraps to that row's first. Hidden rows and columns are passed over.
/// - Esc in a drop-down cell chooses the item given by setEscItem, that clears the choice; in other boxes
///   Esc changes nothing. An open drop-down list takes its own Enter and Esc.
/// Parented to the view; cell widgets are watched from the moment they enter the view.
class GridCellKeys : public QObject {
public:
    explicit GridCellKeys(QTableView* view);

    /// The item Esc selects in a box of a cell; -1 leaves the box to its own keys.
    void setEscItem(QComboBox* box, int index);
    /// Moves from a cell to the next one that takes input; false when none does.
    bool moveNext(const QModelIndex& from);
    /// A cell takes input through an enabled widget that is not read-only, or an editable item.
    bool takesInput(const QModelIndex& index) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QWidget* widget);
    /// Commits and closes an editor of the view's own that is open; false when none is.
    bool closeOpenEditor();
    /// The cell whose widget, or open editor, w is; invalid when none.
    QModelIndex cellOf(const QWidget* w) const;

    QTableView* m_view;
    // The view's cell widgets die inside the view's destructor and still pass this filter; the view itself
    // can no longer be asked for its viewport then.
    QWidget* m_viewport;
    QPointer<QWidget> m_closed; // the editor whose close has moved on
    QHash<QComboBox*, int> m_escItems;
};

} // namespace ravel
