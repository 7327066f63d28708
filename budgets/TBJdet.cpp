/*
 * Shows lists of operations in top-level windows that delete themselves when closed. The two free
 * functions at the end create a window, show it and only then load it; a load binds one of the
 * model's two datasets to the archive frame, sets up the columns and opens the data last. The
 * window's placement is read in the constructor and written back in the destructor under the same
 * key.
 */
#include "budgets/TBJdet.h"

#include "archive/frame/TfArcLite.h"
#include "budgets/model/BudgetTexts.h"
#include "core/TDM.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

using namespace ravel;

namespace {

QString detKey() {
    return RegKeyPath() + QLatin1Char('\\') + bjtext::DetKey;
}

} // namespace

// Qt::Window keeps this a separate window even when a parent is given. Because of
// WA_DeleteOnClose, a pointer returned by ShowBJdet or ShowBJdetForInv is dead once the user
// closes the window.
TBJdet::TBJdet(QWidget* parent) : QWidget(parent, Qt::Window), m_model(*DM) {
    setObjectName(bjtext::DetKey);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    fArcLite1 = new TfArcLite(this);
    fArcLite1->setObjectName(QStringLiteral("fArcLite1"));
    layout->addWidget(fArcLite1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setShortcut(Qt::Key_Escape);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    resize(727, 480);
    fArcLite1->actions().aRefreshe->setVisible(true);
    connectGuarded(btnClose, &QPushButton::clicked, this, &QWidget::close);
    LoadFormPlacement(this, detKey());
}

TBJdet::~TBJdet() {
    // The frame is a child and outlives the member datasets it shows: it lets go of them first.
    fArcLite1->SetDataSet(nullptr);
    // An exception that leaves a destructor ends the program, so a failed save has to stop here.
    try {
        SaveFormPlacement(this, detKey());
    } catch (const std::exception&) {
        // A lost placement is not worth an error while a window closes.
    }
}

void TBJdet::LoadBudgetCell(const BJDetRequest& request, const Value& business) {
    WaitCursor wait;
    fArcLite1->SetDataSet(&m_model.rows());
    const QString footer = QStringLiteral("### ### ##0.00");
    fArcLite1->ShowSumColumns(QStringLiteral("S_Pay"), QStringLiteral("Оплата"), QStringLiteral("S_Off"),
                              QStringLiteral("Зачет"), footer);
    fArcLite1->SetupExtDataColumns(business);
    m_model.openCell(request);
}

void TBJdet::LoadOrderCosts(const QString& orderNumber, qint64 business, int mode) {
    WaitCursor wait;
    fArcLite1->SetDataSet(&m_model.orderCosts());
    fArcLite1->ShowSumColumns(QStringLiteral("WORKSUM"), QStringLiteral("Сумма"), QString(), QString(),
                              QStringLiteral("### ### ##0.00"));
    fArcLite1->SetupExtDataColumns(Value(business));
    m_model.openOrderCosts(orderNumber, mode);
}

// The unique_ptr owns the window until loading has succeeded; after release() the window belongs
// to itself and goes away on close.
TBJdet* ShowBJdetForInv(const QString& caption, const QString& orderNumber, qint64 business, int mode) {
    auto w = std::make_unique<TBJdet>();
    w->setWindowTitle(caption);
    w->show();
    w->LoadOrderCosts(orderNumber, business, mode);
    return w.release();
}

TBJdet* ShowBJdet(const BJDetRequest& request, const Value& business) {
    auto w = std::make_unique<TBJdet>();
    w->setWindowTitle(request.caption);
    w->show();
    w->LoadBudgetCell(request, business);
    return w.release();
}

#include "moc_TBJdet.cpp"
