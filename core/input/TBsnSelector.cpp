/*
 * Lets the user pick one business from a list in a modal dialog and hands back its id and name.
 * SelectBusiness drives the sequence: openList fills the list, the caller's business becomes the
 * current row, then a sole row is taken at once or the dialog runs. The model holds the rows and
 * the current position, which the grid and the result getters share. Detaching and OK both end as
 * Accepted, and m_detached tells them apart.
 */
#include "core/input/TBsnSelector.h"

#include "core/TDM.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/ServerConnection.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/OkCancelRow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using ravel::connectGuarded;
using ravel::Value;

namespace {
const QString FieldId = QStringLiteral("id_business");
const QString FieldName = QStringLiteral("Name");
const QString CaptionName = QStringLiteral("Наименование");
} // namespace

TBsnSelector::TBsnSelector(QWidget* parent) : QDialog(parent), m_model(DM ? DM->rsCA : nullptr) {
    setObjectName(QStringLiteral("BsnSelector"));
    setWindowTitle(CapSelectBusiness);

    DBGrid1 = new ravel::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setDataSet(&m_model.rows());
    DBGrid1->setKeyField(FieldId);
    // The list answers ids, codes and currencies too; the user chooses by the name alone.
    ravel::DataGridColumn name;
    name.fieldName = FieldName;
    name.title = CaptionName;
    DBGrid1->setColumns({name});

    btnDetach = new QPushButton(QStringLiteral("Отцепить"), this);
    btnDetach->setObjectName(QStringLiteral("btnDetach"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    const ravel::OkCancelRow strip = ravel::OkCancelRow::add(this, layout);
    strip.layout->insertWidget(0, btnDetach);
    btnOK = strip.ok;
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = strip.cancel;
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Calls the base accept() because the override below does nothing while OK is disabled and
    // would reset the flag. Detaching therefore works with an empty list too.
    connectGuarded(btnDetach, &QPushButton::clicked, this, [this] {
        m_detached = true;
        QDialog::accept();
    });
    connectGuarded(DBGrid1, &ravel::DataGrid::rowActivated, this, [this](int) {
        if (btnOK->isEnabled())
            accept();
    });
    resize(420, 320);
}

void TBsnSelector::openList(const Value& uid) {
    m_model.open(DM ? DM->id_User : Value(), uid);
    // OK follows the row count only at this point, so a reload of the list has to go through
    // openList.
    updateOk();
}

Value TBsnSelector::currentId() const {
    return m_model.currentId();
}

QString TBsnSelector::currentName() const {
    return m_model.currentName();
}

void TBsnSelector::setDetachVisible(bool visible) {
    btnDetach->setVisible(visible);
}

void TBsnSelector::updateOk() {
    btnOK->setEnabled(m_model.hasRows());
}

// Repeats the check of the button's state because accept() can be called without a click on it.
void TBsnSelector::accept() {
    if (!btnOK->isEnabled())
        return;
    m_detached = false;
    QDialog::accept();
}

bool SelectBusiness(Value& bsn, QString& name, const Value& uid, QWidget* owner, bool showDetach,
                    bool autoPickSingle) {
    TBsnSelector dialog(owner ? owner->window() : nullptr);
    dialog.setDetachVisible(showDetach);
    dialog.openList(uid);
    if (!bsn.isNull())
        dialog.businesses().locate(FieldId, {bsn});
    // Applies whatever bsn held before; zero rows, or two and more, still lead to the dialog.
    if (autoPickSingle && dialog.businesses().recordCount() == 1) {
        bsn = dialog.currentId();
        name = dialog.currentName();
        return true;
    }
    // Cancelling returns before bsn and name are written, so the caller keeps its values.
    if (ravel::runModal(dialog) != QDialog::Accepted)
        return false;
    if (dialog.detached()) {
        bsn = Value();
        name.clear();
    } else {
        bsn = dialog.currentId();
        name = dialog.currentName();
    }
    return true;
}

#include "moc_TBsnSelector.cpp"
