#pragma once

#include <QModelIndex>
#include <QObject>
#include <QPointer>

class QTableView;
class QWidget;

namespace ravel {

class DataSetModel;

/// What is typed into the cells of a data grid, by whatever delegate the window gives the view: the line
/// editor of a number cell is kept to a number from the first key (`NumberField`, named by the column's
/// title), and a text the cell's field refuses at commit (a number half typed, a date that is none) is
/// not dropped: a message names the column and the cell's editor opens again with the text as typed.
class CellTyping : public QObject {
public:
    CellTyping(DataSetModel* model, QObject* parent);
    /// The editors of view are watched (the grid's own, and its frozen part's while it has one).
    void watch(QTableView* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void guard(QTableView* view, QWidget* editor);
    void refused(const QModelIndex& index, const QString& text);

    DataSetModel* m_model;
    QPointer<QTableView> m_editedIn; // the view of the editor last opened: the refused text goes back there
};

} // namespace ravel
