/*
 * Lets the user put a business's visible parameters in order and sends that order to the server.
 * Load reads the parameters once into m_items, which stays in its original order; only the list
 * lines move, each carrying the index of its parameter. The buttons and the drag both end in
 * moveLine, and Save walks the lines from top to bottom to build the new order.
 */
#include "catalogs/dictionaries/TExtDataSort.h"

#include "catalogs/base/CatalogWidgets.h"
#include "catalogs/base/TDetailForm.h"
#include "catalogs/dictionaries/TfExtData.h"
#include "core/TDM.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ravel;

TExtDataSort::TExtDataSort(QWidget* parent) : QDialog(parent), m_model(*DM) {
    setObjectName(QStringLiteral("TExtDataSort"));
    setWindowTitle(QStringLiteral("Сортировка дополнительных параметров"));
    resize(360, 420);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox1->viewport()->setAcceptDrops(true);
    // Mouse and drag events of an item view arrive at its viewport, so the filter and the drop
    // setting belong there and not on the list itself.
    ListBox1->viewport()->installEventFilter(this);
    row->addWidget(ListBox1, 1);
    auto* arrows = new QVBoxLayout;
    btnUp = new QToolButton(this);
    btnUp->setObjectName(QStringLiteral("btnUp"));
    btnUp->setArrowType(Qt::UpArrow);
    btnDown = new QToolButton(this);
    btnDown->setObjectName(QStringLiteral("btnDown"));
    btnDown->setArrowType(Qt::DownArrow);
    arrows->addStretch(1);
    arrows->addWidget(btnUp);
    arrows->addWidget(btnDown);
    arrows->addStretch(1);
    row->addLayout(arrows);
    layout->addLayout(row, 1);
    layout->addLayout(OkCancelButtons(this, QStringLiteral("OK")));
    connectGuarded(btnUp, &QToolButton::clicked, this, [this] { MoveUp(); });
    connectGuarded(btnDown, &QToolButton::clicked, this, [this] { MoveDown(); });
    connectGuarded(ListBox1, &QListWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    updateButtons();
}

void TExtDataSort::Load(const Value& business) {
    m_business = business;
    m_items = m_model.visibleParams(business);
    ListBox1->clear();
    for (int i = 0; i < m_items.size(); ++i) {
        auto* line = new QListWidgetItem(m_items[i].name, ListBox1);
        line->setData(Qt::UserRole, i);
    }
    updateButtons();
}

// The line must exist; the answer refers into m_items and holds until the next Load.
const TEDP& TExtDataSort::item(int line) const {
    return m_items.at(ListBox1->item(line)->data(Qt::UserRole).toInt());
}

// takeItem releases the line from the list and insertItem gives it back, so the same object is
// kept with its index. Taking it out drops its selection, which is set again so that repeated
// clicks go on moving the same line.
void TExtDataSort::moveLine(int from, int to) {
    QListWidgetItem* line = ListBox1->takeItem(from);
    ListBox1->insertItem(to, line);
    line->setSelected(true);
}

// Goes from the bottom up so that a selected block moves one place as a whole. With A B C D and B,
// C selected, C passes D first, then B passes D, giving A D B C. A selected line directly above
// another selected one that could not move stays where it is.
void TExtDataSort::MoveDown() {
    for (int i = ListBox1->count() - 2; i >= 0; --i)
        if (ListBox1->item(i)->isSelected() && !ListBox1->item(i + 1)->isSelected())
            moveLine(i, i + 1);
    updateButtons();
}

// The mirror of MoveDown, from the top down: with A B C D and B, C selected, B passes A, then C
// passes A, giving B C A D.
void TExtDataSort::MoveUp() {
    for (int i = 1; i < ListBox1->count(); ++i)
        if (ListBox1->item(i)->isSelected() && !ListBox1->item(i - 1)->isSelected())
            moveLine(i, i - 1);
    updateButtons();
}

// A direction is switched off once the selection touches that end of the list, or when the list is
// empty.
void TExtDataSort::updateButtons() {
    const int n = ListBox1->count();
    btnDown->setEnabled(n > 0 && !ListBox1->item(n - 1)->isSelected());
    btnUp->setEnabled(n > 0 && !ListBox1->item(0)->isSelected());
}

bool TExtDataSort::acceptsDropOn(int line) const {
    return ListBox1->selectedItems().size() == 1 && line >= 0 && line < ListBox1->count() &&
           ListBox1->row(ListBox1->selectedItems().first()) != line;
}

void TExtDataSort::dropOn(int line) {
    if (!acceptsDropOn(line))
        return;
    const int from = ListBox1->row(ListBox1->selectedItems().first());
    ListBox1->clearSelection();
    // The target counts after the line has been taken out. In A B C D, dropping A on C gives B C A
    // D, so the line lands below its target; dropping D on B gives A D B C, above it.
    moveLine(from, line);
    ListBox1->setCurrentRow(line);
    updateButtons();
}

bool TExtDataSort::eventFilter(QObject* watched, QEvent* event) {
    if (watched != ListBox1->viewport())
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto* e = static_cast<QMouseEvent*>(event);
        // Without the left button held or a selected line this is an ordinary move and goes on to
        // the list.
        if (!(e->buttons() & Qt::LeftButton) || ListBox1->selectedItems().isEmpty())
            break;
        // The list is named as the drag's source, which the later events compare with; the empty
        // mime data is enough because the selection itself tells what is moved. exec returns only
        // when the drag is over.
        auto* drag = new QDrag(ListBox1);
        drag->setMimeData(new QMimeData);
        drag->exec(Qt::MoveAction);
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDropEvent*>(event);
        // Below the last line there is no item and the row is -1, which acceptsDropOn turns down.
        const int line = ListBox1->row(ListBox1->itemAt(e->position().toPoint()));
        // The entry is accepted at any position, since a widget that refuses it gets no move
        // events; the exact line is judged as the mouse moves.
        if (e->source() == ListBox1 && (event->type() == QEvent::DragEnter || acceptsDropOn(line)))
            e->acceptProposedAction();
        else
            e->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        if (e->source() == ListBox1) {
            e->acceptProposedAction();
            dropOn(ListBox1->row(ListBox1->itemAt(e->position().toPoint())));
        }
        // The event ends here, so the list's own drop handling does not run as well.
        return true;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

bool TExtDataSort::Save() {
    QVector<TEDP> inOrder;
    // The position in this vector is the new place; m_items itself is left alone.
    for (int i = 0; i < ListBox1->count(); ++i)
        inOrder.append(item(i));
    if (!m_model.saveOrder(m_business, inOrder)) {
        DialogService::error(TxtSaveRefused, {}, this);
        return false;
    }
    return true;
}

// A refused save keeps the dialog open with the order the user made.
void TExtDataSort::accept() {
    if (Save())
        QDialog::accept();
}

bool ShowExtDataSort(const Value& business) {
    TExtDataSort dialog;
    dialog.Load(business);
    return runModal(dialog) == QDialog::Accepted;
}

#include "moc_TExtDataSort.cpp"
