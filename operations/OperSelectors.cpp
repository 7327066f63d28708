/*
 * Runs the modal dialogs that choose a measure, a pair of currency rates or a representative. Each
 * dialog is a local object filled from the caller's values before it runs, and its choice is
 * copied out before it is destroyed.
 */
#include "operations/OperSelectors.h"

#include "catalogs/counterparties/TfRepSelector.h"
#include "operations/TCrnRateSelector.h"
#include "operations/TOperMesSelector.h"
#include "operations/TRepSelector.h"
#include "platform/ui/DialogService.h"

#include <QApplication>
#include <QDoubleSpinBox>

using namespace ravel;

bool SelectOperMeasure(QWidget* owner, const Value& id_Goods, Value& id_Measure, QString& shortName,
                       double& koef) {
    TOperMesSelector dialog(owner);
    dialog.model().open(id_Goods, id_Measure);
    // An accepted dialog with an empty measure list counts as cancelled, as there is no current
    // row to take a choice from.
    if (runModal(dialog) != QDialog::Accepted || dialog.model().cdsWMes.isEmpty())
        return false;
    const MeasureChoice c = dialog.model().current();
    id_Measure = c.id_Measure;
    shortName = c.shortName;
    koef = c.koef;
    return true;
}

bool SelectCrnRates(const Value& business, const Value& operCurrency, const Value& sysCurrency,
                    double& operRate, double& sysRate) {
    // This selector gets no owner from its caller, so the active window becomes the parent.
    TCrnRateSelector dialog(QApplication::activeWindow());
    dialog.load(business, operCurrency, sysCurrency);
    if (runModal(dialog) != QDialog::Accepted)
        return false;
    operRate = dialog.operRate();
    sysRate = dialog.sysRate();
    return true;
}

bool SelectRepr(QWidget* owner, const Value& preselected, const Value& business, TSelectedObj& obj,
                const Value& passedOn, quint16 mask, const Value& currentRepr) {
    TRepSelector dialog(obj, preselected, business, passedOn, mask, owner);
    dialog.init(static_cast<int>(obj.ID.toInt()), currentRepr);
    // This dialog ends with its own result codes, which also tell where the choice lies: chosen()
    // for Chosen, the found member for Searched. Other results leave obj untouched.
    switch (runModal(dialog)) {
    case TRepSelector::Chosen:
        obj = dialog.chosen();
        return true;
    case TRepSelector::Searched:
        obj = dialog.found;
        return true;
    default:
        return false;
    }
}
