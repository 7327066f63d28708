/*
 * Connects the movement windows to the shared opener registry, through which menu commands and
 * other callers reach them. A menu command starts from a new TParamBlnc filled by InitParamBlnc,
 * while the plain ShowMov openers pass on the caller's record.
 */
#include "costing/movement/MovementOpeners.h"

#include "core/Openers.h"
#include "costing/movement/TMovCA.h"
#include "costing/movement/TMovCA_Adv.h"
#include "costing/movement/TMovWH.h"
#include "costing/movement/TMovWH_Adv.h"

void RegisterMovementOpeners() {
    Openers& o = Openers::get();
    o.markLinked(Subsystem::Costing);
    o.command(MainCommand::aMovWH).set([](QWidget*) {
        TParamBlnc p;
        InitParamBlnc(p);
        ShowMovWH(p, true);
    });
    o.command(MainCommand::aMovWH_Adv).set([](QWidget*) {
        TParamBlnc p;
        InitParamBlnc(p);
        ShowMovWH_Adv(p);
    });
    o.command(MainCommand::aMovCA).set([](QWidget*) {
        TParamBlnc p;
        InitParamBlnc(p);
        // TMovCA::SetParams ignores this 0.
        ShowMovCA(0, p);
    });
    o.command(MainCommand::aMovCA_Adv).set([](QWidget*) {
        TParamBlnc p;
        InitParamBlnc(p);
        ShowMovCA_Adv(0, p);
    });
    o.ShowMovWH.set(ShowMovWH);
    o.ShowMovCA_Adv.set(ShowMovCA_Adv);
    o.ShowMovWH_Adv.set(ShowMovWH_Adv);
    // The ware catalog's stock row: its warehouse and ware, today.
    o.ShowWareMovWH.set([](qint64 business, const ravel::Value& warehouse, qint64 ware) {
        TParamBlnc p;
        InitParamBlnc(p);
        // Set after InitParamBlnc, so these three fields replace whatever it filled in.
        p.id_business = business;
        p.id_Warehouse = warehouse;
        p.id_Goods = ware;
        ShowMovWH(p, true);
    });
}
