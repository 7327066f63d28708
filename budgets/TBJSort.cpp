/*
 * Lets the user order the elements of one tree level with buttons, by name or by dragging, and
 * saves the order on OK. The model holds the order and the list mirrors it: a button changes the
 * model first, and fill then rebuilds the list. A drag goes the other way, since Qt moves the
 * items first and the model has to catch up. After a fill, list rows and model indexes agree,
 * which move and UpdateActions rely on.
 */
#include "budgets/TBJSort.h"

#include "budgets/SaveAndAccept.h"
#include "budgets/model/BudgetTexts.h"
#include "core/TDM.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/OkCancelRow.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

using namespace ravel;

TBJSort::TBJSort(QWidget* parent) : QDialog(parent), m_model(*DM) {
    setObjectName(QStringLiteral("TBJSort"));
    setWindowTitle(bjtext::SortCaption);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The member pointer lets one helper create an action and store it in its own field of
    // m_actions.
    const auto add = [this, bar](QAction* Actions::*member, const char* name, const QString& text) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(text);
        m_actions.*member = a;
        bar->addAction(a);
    };
    add(&Actions::aUpGrp, "aUpGrp", QStringLiteral("Вверх"));
    add(&Actions::aDownGrp, "aDownGrp", QStringLiteral("Вниз"));
    add(&Actions::aAlf, "aAlf", QStringLiteral("По алфавиту"));
    layout->addWidget(bar);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox1->setDragDropMode(QAbstractItemView::InternalMove);
    ListBox1->setDefaultDropAction(Qt::MoveAction);
    layout->addWidget(ListBox1, 1);
    const ravel::OkCancelRow strip = ravel::OkCancelRow::add(this, layout, [this] { confirm(); });
    btnOk = strip.ok;
    btnCancel = strip.cancel;
    resize(421, 540);
    connectGuarded(m_actions.aUpGrp, &QAction::triggered, this, [this] { move(true); });
    connectGuarded(m_actions.aDownGrp, &QAction::triggered, this, [this] { move(false); });
    connectGuarded(m_actions.aAlf, &QAction::triggered, this, [this] {
        m_model.sortByName();
        // The former rows mean nothing after a sort, so no row is selected or current.
        fill({}, -1);
    });
    connectGuarded(ListBox1, &QListWidget::currentRowChanged, this, &TBJSort::UpdateActions);
    // A drag moves the items in the list; the model takes their new order from the places they came from.
    connectGuarded(ListBox1->model(), &QAbstractItemModel::rowsMoved, this, [this] {
        // The items still carry the indexes given at the last fill: dragging the first of three to
        // the end gives 1, 2, 0.
        QVector<int> former;
        for (int i = 0; i < ListBox1->count(); ++i)
            former.append(ListBox1->item(i)->data(Qt::UserRole).toInt());
        // The selection and the current row are read before fill clears the list.
        QSet<int> selected;
        for (int i = 0; i < ListBox1->count(); ++i)
            if (ListBox1->item(i)->isSelected())
                selected.insert(i);
        const int current = ListBox1->currentRow();
        m_model.reorder(former);
        fill(selected, current);
    });
}

void TBJSort::Setup(qint64 itemKey, qint64 treeKey) {
    m_model.load(itemKey, treeKey);
    // Negative when the model names no current element; nothing is selected then.
    const int current = m_model.current();
    fill(current >= 0 ? QSet<int>{current} : QSet<int>{}, current);
    ListBox1->setFocus();
}

// Rebuilds the list and renumbers the items from 0, so the next drag starts from matching indexes.
// The list's signals are blocked meanwhile, so UpdateActions has to be called at the end.
void TBJSort::fill(const QSet<int>& selected, int current) {
    const QSignalBlocker block(ListBox1);
    ListBox1->clear();
    for (int i = 0; i < m_model.elements().size(); ++i) {
        auto* item = new QListWidgetItem(m_model.elements()[i].name, ListBox1);
        item->setData(Qt::UserRole, i);
    }
    for (int row : selected)
        if (QListWidgetItem* item = ListBox1->item(row))
            item->setSelected(true);
    // NoUpdate moves the focus alone; without it the selection just restored would be replaced by
    // this one row.
    ListBox1->setCurrentRow(current, QItemSelectionModel::NoUpdate);
    UpdateActions();
}

QSet<int> TBJSort::selectedRows() const {
    QSet<int> rows;
    for (const QListWidgetItem* item : ListBox1->selectedItems())
        rows.insert(ListBox1->row(item));
    return rows;
}

QStringList TBJSort::names() const {
    QStringList out;
    for (int i = 0; i < ListBox1->count(); ++i)
        out << ListBox1->item(i)->text();
    return out;
}

// The move buttons depend on the current row, not on the selection.
void TBJSort::UpdateActions() {
    const int current = ListBox1->currentRow();
    m_actions.aUpGrp->setEnabled(m_model.canUp(current));
    m_actions.aDownGrp->setEnabled(m_model.canDown(current));
    m_actions.aAlf->setEnabled(!m_model.elements().isEmpty());
}

void TBJSort::move(bool up) {
    QSet<int> selected = selectedRows();
    const int current = ListBox1->currentRow();
    // With nothing selected, the current row is the one to move.
    if (selected.isEmpty() && current >= 0)
        selected.insert(current);
    // The current element keeps the focus wherever it moves.
    const BJSortModel::Element was =
        current >= 0 ? m_model.elements().value(current) : BJSortModel::Element();
    const QSet<int> moved = up ? m_model.up(selected) : m_model.down(selected);
    int next = -1;
    // Finds the new place by both ids and the name: if A, B, C became A, C, B with C current, next
    // ends as 1. With no current row it stays -1.
    for (int i = 0; current >= 0 && i < m_model.elements().size(); ++i) {
        const BJSortModel::Element& e = m_model.elements()[i];
        if (e.itemId == was.itemId && e.treeId == was.treeId && e.name == was.name)
            next = i;
    }
    fill(moved, next);
}

void TBJSort::confirm() {
    SaveAndAccept(*this, m_model);
}

// On Cancel the new order is dropped together with the dialog's model.
bool ShowBJSort(qint64 itemKey, qint64 treeKey) {
    TBJSort dialog(QApplication::activeWindow());
    dialog.Setup(itemKey, treeKey);
    return runModal(dialog) == QDialog::Accepted;
}

#include "moc_TBJSort.cpp"
