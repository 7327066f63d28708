#pragma once

#include "platform/ui/editors/NumberField.h"

#include <QList>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPointer>

class QTableView;
class QWidget;

namespace ravel {

class DataSetModel;

/// What is typed into the cells of a data grid, by whatever delegate the window gives the view: the line
/// editor of a number cell is kept to a number from the first key (`NumberField`, named by the column's
/// title), and a text the cell's field refuses at commit (a number half typed, a date that is none) is
/// not dropped: a message names the column and the cell's editor opens again with the text as typed.
/// At a window's OK (`NumberField::checkAll`) an editor still open is committed, and a refusal not yet
/// said is said then, stopping the OK.
class CellTyping : public OpenEntry {
public:
    CellTyping(DataSetModel* model, QObject* parent);
    /// The editors of view are watched (the grid's own, and its frozen part's while it has one).
    void watch(QTableView* view);
    bool settle() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void guard(QTableView* view, QWidget* editor);
    void refused(const QModelIndex& index, const QString& text);
    void sayRefusal();

    struct Refusal {
        QPersistentModelIndex cell;
        QString text;
        QString message;
    };

    DataSetModel* m_model;
    QList<QPointer<QTableView>> m_views;
    QPointer<QTableView> m_editedIn; // the view of the editor last opened: the refused text goes back there
    Refusal m_refusal;               // not yet said while its message is not empty
};

} // namespace ravel
