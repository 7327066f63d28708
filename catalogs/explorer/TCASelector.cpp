#include "catalogs/explorer/TCASelector.h"

#include "catalogs/counterparties/TfCaNavigator.h"
#include "catalogs/counterparties/TfCntrAgentList.h"
#include "core/FormPlacement.h"
#include "core/model/RegKeyPath.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/DataGrid.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString PlacementKey = QStringLiteral("\\CASelector");
}

TCASelector::TCASelector(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CASelector"));
    setWindowTitle(QStringLiteral("Выбор контрагента"));
    setSizeGripEnabled(true);
    auto* root = new QVBoxLayout(this);
    lbCA = new QLabel(this);
    QFont bold = lbCA->font();
    bold.setBold(true);
    lbCA->setFont(bold);
    Label2 = new QLabel(this);
    root->addWidget(lbCA);
    root->addWidget(Label2);
    fCaNavigator1 = new TfCaNavigator(this);
    fCaNavigator1->setObjectName(QStringLiteral("fCaNavigator1"));
    fCaNavigator1->GroupBox1->setMaximumHeight(48);
    root->addWidget(fCaNavigator1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setDefault(true);
    btnOk->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    ravel::ClientDataSet* list = fCaNavigator1->fCntrAgentList1->cdsCAgent;
    connect(list, &ravel::ClientDataSet::currentChanged, this, [this] { listChanged(); });
    connect(list, &ravel::ClientDataSet::dataReset, this, [this] { listChanged(); });
    resize(720, 480);
    qApp->installEventFilter(this);
}

TCASelector::~TCASelector() {
    qApp->removeEventFilter(this);
    SaveFormPlacement(this, RegKeyPath() + PlacementKey);
}

void TCASelector::listChanged() {
    const ravel::ClientDataSet* list = fCaNavigator1->fCntrAgentList1->cdsCAgent;
    const bool rows = list->active() && !list->isEmpty();
    btnOk->setEnabled(rows);
    lbCA->setText(rows ? QStringLiteral("Выбран контрагент ") +
                             list->fieldByName(QStringLiteral("Name"))->asString()
                       : QString());
}

bool TCASelector::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const QWidget* grid = fCaNavigator1->fCntrAgentList1->RxDBGrid1;
        const QWidget* focus = QApplication::focusWidget();
        auto* widget = qobject_cast<QWidget*>(watched);
        if (focus && widget && (focus == grid || grid->isAncestorOf(focus)) &&
            (widget == grid || grid->isAncestorOf(widget))) {
            if (btnOk->isEnabled())
                btnOk->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TCASelector::showEvent(QShowEvent* event) {
    LoadFormPlacement(this, RegKeyPath() + PlacementKey);
    QDialog::showEvent(event);
}
