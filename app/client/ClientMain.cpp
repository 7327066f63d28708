#include "app/client/ClientMain.h"

#include "accounts/AccountOpeners.h"
#include "archive/bank/uFormApi_Bank.h"
#include "archive/uFormApi_Arc.h"
#include "autoposting/AutopostingOpeners.h"
#include "balances/BalanceOpeners.h"
#include "budgets/BudgetOpeners.h"
#include "catalogs/CatalogOpeners.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/export/ExcelExport.h"
#include "core/grid/TCDSDatasetFeaturesEh.h"
#include "core/grid/TValListDistinct.h"
#include "core/mainwindow/AppLook.h"
#include "core/mainwindow/TMainForm.h"
#include "core/mainwindow/TSplashForm.h"
#include "costing/categories/CostCategoryOpeners.h"
#include "costing/invreports/InvRepOpeners.h"
#include "costing/movement/MovementOpeners.h"
#include "costing/orders/OrderOpeners.h"
#include "costing/profit/ProfitOpeners.h"
#include "costing/treereports/TreeRptOpeners.h"
#include "documents/orgs/DocOrgOpeners.h"
#include "documents/uFormApi_Doc.h"
#include "filter/FilterOpeners.h"
#include "operations/OperationOpeners.h"
#include "operations/finance/FinanceEditors.h"
#include "operations/ware/WareEditors.h"
#include "operations/wizards/money/uFormApi_WizMoney.h"
#include "operations/wizards/uFormApi_Wiz.h"
#include "platform/net/FreedMemory.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedApplication.h"

#include <QPointer>
#include <QWidget>
#include <memory>

namespace {

// Every window goes while the session it reads is alive, hidden first so that what a visible window does on
// its way out (focus leaving an editor, an area activating the next child) runs with all its parts alive.
void closeEveryWindow(TMainForm* mainForm) {
    const QWidgetList tops = QApplication::topLevelWidgets();
    QList<QPointer<QWidget>> others;
    for (QWidget* w : tops)
        if (w != mainForm)
            others.append(w);
    for (const QPointer<QWidget>& w : others)
        if (w)
            w->hide();
    if (mainForm)
        mainForm->hide();
    for (const QPointer<QWidget>& w : others)
        if (w && !w->parentWidget())
            delete w.data();
}

} // namespace

void RegisterClientOpeners() {
    RegisterCoreOpeners();
    RegisterCatalogOpeners();
    RegisterOperationOpeners();
    RegisterArchiveOpeners();
    RegisterDocumentOpeners();
    RegisterBalanceOpeners();
    RegisterBudgetOpeners();
    RegisterAutopostingOpeners();
    RegisterFilterOpeners();
    RegisterAccountOpeners();
    RegisterMovementOpeners();
    RegisterOrderOpeners();
    RegisterInvRepOpeners();
    RegisterProfitOpeners();
    RegisterTreeReportOpeners();
    RegisterCostCategoryOpeners();
    RegisterBankOpeners();
    RegisterWareEditors();
    RegisterFinanceEditors();
    RegisterMoneyWizards();
    RegisterWizardOpeners();
    RegisterDocOrgOpeners();
}

int runClient(int& argc, char** argv, const ClientHooks& hooks) {
    ravel::keepFreedMemory();
    ravel::GuardedApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("ravel"));
    QCoreApplication::setApplicationName(QStringLiteral("ravel"));
    ravel::setApplicationTitle(ProductCaption);
    app.setQuitOnLastWindowClosed(false);
    AppLook::install(app);
    TCDSDatasetFeaturesEh::Register();
    TValListDistinct::setExporter(
        [](ravel::DataGrid& grid, const QString& title) { ravel::ExportEhGridToExcel(grid, title); });
    if (hooks.started)
        hooks.started();

    auto dm = std::make_unique<TDM>();
    try {
        if (!dm->DataModuleCreate())
            return 0;
    } catch (const std::exception& e) {
        ravel::GuardedApplication::showStandard(e);
        return 1;
    }

    // What is still missing once every subsystem set its openers is logged before the window shows.
    RegisterClientOpeners();
    Openers::get().checkAtStartup(dm->FIO);

    CloseSplash(0);
    auto mainForm = std::make_unique<TMainForm>();
    mainForm->setAttribute(Qt::WA_DeleteOnClose, false);
    // Leaving the main window ends the program, whatever other windows are still open: exit, not quit, which
    // would first ask every window to close and stay when one of them refused.
    QObject::connect(
        mainForm.get(), &TMainForm::exitConfirmed, &app, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);
    mainForm->show();
    mainForm->raise();
    mainForm->activateWindow();
    if (hooks.shown)
        hooks.shown(*mainForm);
    const int rc = app.exec();
    closeEveryWindow(mainForm.get());
    mainForm.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dm.reset();
    return rc;
}
