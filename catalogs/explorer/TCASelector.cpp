/*
 * Lets the user pick a counterparty from a navigator frame. The constructor connects the
 * navigator's list to listChanged, which keeps OK and the bold caption in step with the current
 * row. After that start fills the navigator and takeChoice reads the result back from it. An event
 * filter on the whole application makes a double click in the counterparty grid act as OK.
 */
#include "catalogs/explorer/TCASelector.h"

#include "catalogs/counterparties/TfCaNavigator.h"
#include "catalogs/explorer/model/ExplorerModel.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/OkCancelRow.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using ravel::connectGuarded;

namespace {
const QString PlacementKey = QStringLiteral("\\CASelector");
}

TCASelector::TCASelector(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CASelector"));
    setWindowTitle(QStringLiteral("Выбор контрагента"));
    setSizeGripEnabled(true);
    auto* root = new QVBoxLayout(this);
    lbCA = new QLabel(this);
    lbCA->setObjectName(QStringLiteral("lbCA"));
    QFont bold = lbCA->font();
    bold.setBold(true);
    lbCA->setFont(bold);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    root->addWidget(lbCA);
    root->addWidget(Label2);
    fCaNavigator1 = new TfCaNavigator(this);
    fCaNavigator1->setObjectName(QStringLiteral("fCaNavigator1"));
    // The representatives stay a small panel under the counterparties, but one that shows its title, its
    // column titles and a few rows in this font (48 pixels left a sliver).
    fCaNavigator1->setReprMaximumHeight(fontMetrics().height() * 9);
    root->addWidget(fCaNavigator1, 1);
    const ravel::OkCancelRow strip = ravel::OkCancelRow::add(this, root);
    btnOk = strip.ok;
    btnCancel = strip.cancel;
    btnOk->setEnabled(false);
    ravel::ClientDataSet* list = fCaNavigator1->counterparties();
    // Both signals are needed: one reports a move to another row, the other a reload that replaces
    // the rows.
    connectGuarded(list, &ravel::ClientDataSet::currentChanged, this, [this] { listChanged(); });
    connectGuarded(list, &ravel::ClientDataSet::dataReset, this, [this] { listChanged(); });
    resize(720, 480);
    // The filter sits on the application because mouse events go to the widgets inside the
    // navigator, not to the dialog. The destructor takes it off again.
    qApp->installEventFilter(this);
}

TCASelector::~TCASelector() {
    qApp->removeEventFilter(this);
    // The placement is saved under the same key that showEvent loads from, while the window and
    // its geometry still exist.
    SaveFormPlacement(this, RegKeyPath() + PlacementKey);
}

void TCASelector::listChanged() {
    const ravel::ClientDataSet* list = fCaNavigator1->counterparties();
    // The Name field is read only when the list is open and has a row; otherwise the caption is
    // emptied and OK disabled.
    const bool rows = list->active() && !list->isEmpty();
    btnOk->setEnabled(rows);
    lbCA->setText(rows ? QStringLiteral("Выбран контрагент ") +
                             list->fieldByName(QStringLiteral("Name"))->asString()
                       : QString());
}

void TCASelector::start(const ravel::Value& preselected, const ravel::Value& disabled,
                        const ravel::Value& bsn, int funcNumber) {
    Label2->setText(QStringLiteral("Выберите контрагента"));
    lbCA->clear();
    // A Null business widens the list to all businesses of the user. It matters only without a
    // preselected counterparty: with one, InitByCA gets that counterparty and a Null business, and
    // bsn is not used.
    const ravel::Value business = bsn.isNull() ? ravel::Value(AllUserBusinesses) : bsn;
    if (!preselected.isNull())
        fCaNavigator1->InitByCA(preselected, ravel::Value(), disabled, ravel::Value(), false, true,
                                funcNumber, false);
    else
        fCaNavigator1->InitByCA(ravel::Value(), business, disabled, ravel::Value(), false, true, funcNumber,
                                false);
    // Brings OK and the caption in line with the filled list even if Init raised no signal.
    listChanged();
}

// Writes these four fields and leaves the rest of obj as the caller passed it.
void TCASelector::takeChoice(TSelectedObj& obj) const {
    obj.ID = fCaNavigator1->GetCAID();
    obj.Name = fCaNavigator1->GetCAName();
    obj.id_Bsn = fCaNavigator1->GetSelBsnID();
    obj.ObjType = objkind::Counterparty;
}

bool TCASelector::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const QWidget* focus = QApplication::focusWidget();
        auto* widget = qobject_cast<QWidget*>(watched);
        // Both the focused widget and the clicked one must belong to the counterparty grid, so a
        // double click among the representatives goes on to its own handling.
        if (focus && widget && fCaNavigator1->isCounterpartyGrid(focus) &&
            fCaNavigator1->isCounterpartyGrid(widget)) {
            if (btnOk->isEnabled())
                btnOk->click();
            // The double click is used up even when OK is disabled, so the grid does not act on
            // it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TCASelector::showEvent(QShowEvent* event) {
    LoadDialogPlacement(this, RegKeyPath() + PlacementKey);
    QDialog::showEvent(event);
}

#include "moc_TCASelector.cpp"
