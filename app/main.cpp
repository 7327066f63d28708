#include "archive/uFormApi_Arc.h"
#include "archive/bank/uFormApi_Bank.h"
#include "catalogs/CatalogOpeners.h"
#include "core/AppLook.h"
#include "core/ExcelExport.h"
#include "core/Openers.h"
#include "core/TCDSDatasetFeaturesEh.h"
#include "core/TDM.h"
#include "core/TMainForm.h"
#include "core/TSplashForm.h"
#include "core/TValListDistinct.h"
#include "operations/OperationOpeners.h"
#include "operations/WareEditors.h"
#include "operations/finance/FinanceEditors.h"
#include "operations/wizards/money/uFormApi_WizMoney.h"
#include "operations/wizards/uFormApi_Wiz.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedApplication.h"

#include <memory>

int main(int argc, char** argv)
{
    ravel::GuardedApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("ravel"));
    QCoreApplication::setApplicationName(QStringLiteral("ravel"));
    ravel::setApplicationTitle(ProductCaption);
    app.setQuitOnLastWindowClosed(false);
    AppLook::install(app);
    TCDSDatasetFeaturesEh::Register();
    TValListDistinct::setExporter(
        [](ravel::DataGrid& grid, const QString& title) { ravel::ExportEhGridToExcel(grid, title); });

    auto dm = std::make_unique<TDM>();
    try {
        if (!dm->DataModuleCreate())
            return 0;
    } catch (const std::exception& e) {
        ravel::GuardedApplication::showStandard(e);
        return 1;
    }

    // Each linked subsystem sets its openers; what is still missing then is logged before the window shows.
    RegisterCoreOpeners();
    RegisterCatalogOpeners();
    RegisterOperationOpeners();
    RegisterArchiveOpeners();
    RegisterBankOpeners();
    RegisterWareEditors();
    RegisterFinanceEditors();
    RegisterMoneyWizards();
    RegisterWizardOpeners();
    Openers::get().checkAtStartup(dm->FIO);

    CloseSplash(0);
    auto mainForm = std::make_unique<TMainForm>();
    mainForm->setAttribute(Qt::WA_DeleteOnClose, false);
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, [&] {
        if (!mainForm->isVisible())
            app.quit();
    });
    mainForm->show();
    mainForm->raise();
    mainForm->activateWindow();
    const int rc = app.exec();
    mainForm.reset();
    dm.reset();
    return rc;
}
