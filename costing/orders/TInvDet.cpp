/*
 * Shows the operations behind an order's costs in a window that deletes itself when closed.
 * ShowInvDet creates and shows the window, restores its placement and then has LoadDetail bind the
 * model's rows to the archive frame and read them. The rows belong to a member while the frame is
 * a child widget, and members are destroyed before children, which is why the destructor detaches
 * the two.
 */
#include "costing/orders/TInvDet.h"

#include "archive/frame/TfArcLite.h"
#include "common/Names.h"
#include "core/TDM.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

using namespace ravel;

namespace {

QString invDetKey() {
    return RegKeyPath() + QStringLiteral("\\TInvDet");
}

} // namespace

TInvDet::TInvDet(QWidget* parent) : QWidget(parent, Qt::Window), m_model(*DM->rsCA) {
    setObjectName(QStringLiteral("TInvDet"));
    setWindowTitle(QStringLiteral("Детализация себестоимости"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    fArcLite1 = new TfArcLite(this);
    fArcLite1->setObjectName(QStringLiteral("fArcLite1"));
    fArcLite1->setFilterStripVisible(true);
    layout->addWidget(fArcLite1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setShortcut(Qt::Key_Escape);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    resize(837, 540);
    connectGuarded(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

TInvDet::~TInvDet() {
    // The frame is a child and outlives the model's rows: it lets go of them first.
    fArcLite1->SetDataSet(nullptr);
    // An exception leaving a destructor would terminate the program, so a failed save has to end
    // here.
    try {
        SaveFormPlacement(this, invDetKey());
    } catch (const std::exception&) {
        // A lost placement is not worth an error while a window closes.
    }
}

void TInvDet::LoadDetail(qint64 orderId, qint64 manufact, const QString& caption) {
    fArcLite1->SetupExtDataColumns(Value(names::id::CostingBusiness));
    if (!caption.isEmpty())
        setWindowTitle(caption);
    WaitCursor wait;
    // The rows are attached and the sum columns named before the load, so the frame is already set
    // up when the data arrives.
    fArcLite1->SetDataSet(&m_model.rows());
    fArcLite1->ShowSumColumns(QStringLiteral("AmountOper126"), QStringLiteral("Кол-во для расчета"),
                              QStringLiteral("SummOper126"), QStringLiteral("Сумма для расчета"),
                              QStringLiteral("0.00"));
    m_model.load(orderId, manufact);
}

TInvDet* ShowInvDet(qint64 orderId, qint64 manufact, const QString& caption) {
    // The unique_ptr owns the window until the detail is loaded: an exception on the way destroys
    // it, and after release() closing the window is what frees it.
    auto w = std::make_unique<TInvDet>();
    w->show();
    LoadFormPlacement(w.get(), invDetKey());
    w->LoadDetail(orderId, manufact, caption);
    return w.release();
}

#include "moc_TInvDet.cpp"
