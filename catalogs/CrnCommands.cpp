/*
 * Binds the currency, link and rate commands of the main window to their functions, ignoring the
 * widget passed in. The currency property opener lives on DM, so it is set only if DM already
 * exists.
 */
#include "catalogs/uFormApi_Crn.h"
#include "core/MainOpeners.h"
#include "core/TDM.h"

void RegisterCurrencyCommands()
{
    MainOpeners::setCommand(QStringLiteral("aCurrencyList"), [](QWidget*) {
        ShowCurrencyList(ravel::Value(), ravel::Value(), ravel::Value());
    });
    MainOpeners::setCommand(QStringLiteral("aURLList"), [](QWidget*) { ShowURLList(); });
    MainOpeners::setCommand(QStringLiteral("aRateHist"), [](QWidget*) { ShowRateHist(); });
    MainOpeners::setCommand(QStringLiteral("aUpdateRates"), [](QWidget*) { UpdateRates(); });
    if (DM)
        DM->ShowCurProp = [](qint64 id, qint64 bsn) { return ShowCurProp(id, bsn); };
}
