/*
 * Lets the user reorder a condition's templates and stores the result. Load fills the list, with
 * each template's id kept in its item's user data; the arrows or dragging rearrange the items, and
 * order reads the ids back from top to bottom. ShowAPOperSort runs these steps and sends the ids
 * to the server only after OK.
 */
#include "autoposting/templates/TAPOperSort.h"

#include "autoposting/model/ApListModel.h"
#include "autoposting/model/ApTexts.h"
#include "core/TDM.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/OkCancelRow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using namespace ravel;

TAPOperSort::TAPOperSort(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("APOperSort"));
    setWindowTitle(aptext::SortCaption);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    btnUp = new QToolButton(this);
    btnUp->setObjectName(QStringLiteral("btnUp"));
    btnUp->setArrowType(Qt::UpArrow);
    btnDown = new QToolButton(this);
    btnDown->setObjectName(QStringLiteral("btnDown"));
    btnDown->setArrowType(Qt::DownArrow);
    tools->addWidget(btnUp);
    tools->addWidget(btnDown);
    tools->addStretch(1);
    layout->addLayout(tools);
    lbOper = new QListWidget(this);
    lbOper->setObjectName(QStringLiteral("lbOper"));
    lbOper->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Dragging moves items without going through moveUp or moveDown, so the list widget itself is
    // the one record of the order.
    lbOper->setDragDropMode(QAbstractItemView::InternalMove);
    layout->addWidget(lbOper, 1);
    const OkCancelRow buttons = OkCancelRow::add(this, layout);
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;
    connectGuarded(btnUp, &QToolButton::clicked, this, [this] { moveUp(); });
    connectGuarded(btnDown, &QToolButton::clicked, this, [this] { moveDown(); });
    connectGuarded(lbOper, &QListWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    resize(360, 400);
}

void TAPOperSort::Load(qint64 condition) {
    ClientDataSet rows;
    ApListModel lists(*DM);
    lists.bindTemplates(rows);
    lists.openTemplates(rows, condition);
    lbOper->clear();
    for (rows.first(); !rows.eof(); rows.next()) {
        auto* item = new QListWidgetItem(rows.fieldByName(QStringLiteral("OpName"))->value().toString());
        item->setData(Qt::UserRole, rows.fieldByName(QStringLiteral("id_ObjItem"))->value().toInt());
        lbOper->addItem(item);
    }
    updateButtons();
}

QVector<qint64> TAPOperSort::order() const {
    QVector<qint64> ids;
    for (int i = 0; i < lbOper->count(); ++i)
        ids.append(lbOper->item(i)->data(Qt::UserRole).toLongLong());
    return ids;
}

// Going from the top down keeps a chosen block together: with B and C chosen in A B C D, B moves
// first (B A C D), then C (B C A D). Row 0 is skipped, so if it were chosen along with row 1 the
// two would swap; updateButtons prevents that by switching the arrow off.
void TAPOperSort::moveUp() {
    for (int i = 1; i < lbOper->count(); ++i) {
        if (!lbOper->item(i)->isSelected())
            continue;
        QListWidgetItem* item = lbOper->takeItem(i);
        lbOper->insertItem(i - 1, item);
        // Taking an item out of the list drops its selection, so it is chosen again to let
        // repeated clicks move the same templates.
        item->setSelected(true);
    }
    updateButtons();
}

// Mirrors moveUp from the bottom, since a downward pass would meet the item it had just moved and
// carry it on to the end.
void TAPOperSort::moveDown() {
    for (int i = lbOper->count() - 2; i >= 0; --i) {
        if (!lbOper->item(i)->isSelected())
            continue;
        QListWidgetItem* item = lbOper->takeItem(i);
        lbOper->insertItem(i + 1, item);
        item->setSelected(true);
    }
    updateButtons();
}

void TAPOperSort::updateButtons() {
    // The arrows move the chosen templates: with none chosen they do nothing, so they are off.
    const int n = lbOper->count();
    const bool chosen = !lbOper->selectedItems().isEmpty();
    // Testing chosen first also covers the empty list, where item(0) and item(n - 1) would be
    // null.
    btnUp->setEnabled(chosen && !lbOper->item(0)->isSelected());
    btnDown->setEnabled(chosen && !lbOper->item(n - 1)->isSelected());
}

bool ShowAPOperSort(qint64 condition) {
    auto dialog = std::make_unique<TAPOperSort>(QApplication::activeWindow());
    dialog->Load(condition);
    if (runModal(*dialog) != QDialog::Accepted)
        return false;
    QVector<Value> ids;
    for (qint64 id : dialog->order())
        ids.append(Value(id));
    // A condition without templates has nothing to store, so OK counts as success without a server
    // call.
    if (ids.isEmpty())
        return true;
    if (!ApListModel(*DM).storeOrder(ids)) {
        DialogService::error(aptext::SortFailed.arg(aptext::SaveFailed));
        return false;
    }
    return true;
}

#include "moc_TAPOperSort.cpp"
