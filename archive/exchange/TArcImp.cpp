/*
 * Lets the user gather the list of archive files to restore. The list widget itself is the only
 * store: OpenClick appends to it, DeleteClick removes the selected entry, and files() reads the
 * paths back from the item texts. Selection changes and both commands end in updateActions, which
 * keeps the delete command in step with the selection.
 */
#include "archive/exchange/TArcImp.h"

#include "archive/exchange/ExchangeDialogs.h"
#include "archive/exchange/model/ExchangeTexts.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/OkCancelRow.h"

#include <QAction>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

using ravel::connectGuarded;

TArcImp::TArcImp(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ArcImp"));
    setWindowTitle(ExchangeTexts::ArcImpCaption);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // The lambda calls OpenClick with no files, which makes it ask; a caller may instead pass the
    // files and avoid the dialog.
    m_actions.aOpen = ToolBar1->addAction(ExchangeTexts::ArcImpOpen, this, [this] { OpenClick(); });
    m_actions.aOpen->setObjectName(QStringLiteral("aOpen"));
    m_actions.aDelete = ToolBar1->addAction(ExchangeTexts::ArcImpRemove, this, &TArcImp::DeleteClick);
    m_actions.aDelete->setObjectName(QStringLiteral("aDelete"));
    lbFiles = new QListWidget(this);
    lbFiles->setObjectName(QStringLiteral("lbFiles"));
    lbFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ToolBar1);
    layout->addWidget(lbFiles, 1);
    const ravel::OkCancelRow buttons = ravel::OkCancelRow::add(this, layout);
    btnOK = buttons.ok;
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = buttons.cancel;
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connectGuarded(lbFiles, &QListWidget::itemSelectionChanged, this, &TArcImp::updateActions);
    updateActions();
}

QStringList TArcImp::files() const {
    QStringList out;
    for (int i = 0; i < lbFiles->count(); ++i)
        out << lbFiles->item(i)->text();
    return out;
}

void TArcImp::OpenClick(const QStringList& chosen) {
    using namespace ExchangeTexts;
    // A cancelled dialog gives an empty list, and adding it changes nothing.
    const QStringList add =
        chosen.isEmpty() ? ExchangeDialogs::askOpenFiles(this, ArcImpCaption, AexFilter, true) : chosen;
    lbFiles->addItems(add);
    updateActions();
}

void TArcImp::DeleteClick() {
    const QList<QListWidgetItem*> selected = lbFiles->selectedItems();
    if (selected.isEmpty())
        return;
    // The row number is taken before the item goes, as it is needed afterwards to choose the next
    // one.
    const int at = lbFiles->row(selected.first());
    // takeItem hands the item over to the caller, so it must be deleted here.
    delete lbFiles->takeItem(at);
    if (lbFiles->count() > 0) {
        // With three entries, removing row 2 leaves two, and min(2, 1) selects row 1; removing row
        // 0 selects the new row 0. An emptied list selects nothing.
        const int next = std::min(at, lbFiles->count() - 1);
        lbFiles->setCurrentRow(next, QItemSelectionModel::ClearAndSelect);
    }
    updateActions();
}

void TArcImp::updateActions() {
    m_actions.aDelete->setEnabled(!lbFiles->selectedItems().isEmpty());
}

#include "moc_TArcImp.cpp"
