/*
 * Ties the currency windows to the shared openers registry, so commands and pickers reach them
 * without calling them by name. The handlers drop the widget they are given and forward the
 * remaining arguments.
 */
#include "catalogs/currencies/uFormApi_Crn.h"
#include "common/Names.h"
#include "core/Openers.h"

void RegisterCurrencyCommands() {
    Openers& openers = Openers::get();
    openers.command(MainCommand::aCurrencyList).set([](QWidget*) {
        ShowCurrencyList(ravel::Value(), ravel::Value(), ravel::Value());
    });
    openers.command(MainCommand::aURLList).set([](QWidget*) { ShowURLList(); });
    openers.command(MainCommand::aRateHist).set([](QWidget*) { ShowRateHist(); });
    openers.command(MainCommand::aUpdateRates).set([](QWidget*) { UpdateRates(); });
    // The filter's functional distribution (12) and currency (13) conditions.
    openers.picker(MainPicker::SelectMesValue)
        .set([](QWidget*, int kind, const ravel::Value& bsn, int& id, QString& name) {
            // A business that is not a number, such as Null, widens the choice to all businesses.
            const int business =
                bsn.isNumeric() ? static_cast<int>(bsn.toInt()) : ravel::names::id::AllBusinesses;
            // Kind 12 passes false, true and kind 13 passes true, false shifted by one place: 12
            // sets the third flag, 13 the fourth, and another kind leaves both false.
            return SelectMesValue(false, false, kind == 12, kind == 13, business, id, name);
        });
    // The id comes by value, so the caller learns the result and not the id of a currency just
    // created.
    openers.ShowCurProp.set([](qint64 id, qint64 bsn) { return ShowCurProp(id, bsn); });
}
