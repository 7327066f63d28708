/*
 * Lets the user pick one condition of a business in a modal dialog. SelectAPCond loads the list,
 * moves to the condition passed in and writes the choice back.
 */
#include "autoposting/conditions/TAPListSelector.h"

#include "autoposting/conditions/TfAPList.h"
#include "autoposting/model/ApTexts.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/DialogService.h"

#include <QApplication>
#include <memory>

using namespace ravel;

TAPListSelector::TAPListSelector(QWidget* parent)
    : ApPickerDialog(parent, QStringLiteral("APListSelector"), aptext::CondSelectorCaption) {
    fAPList = new TfAPList(this);
    setFrame(fAPList, QStringLiteral("fAPList"));
    // Wide enough for every column of the list at its first width.
    resize(860, 440);
}

bool SelectAPCond(Value& id, QString& name, qint64 business) {
    auto dialog = std::make_unique<TAPListSelector>(QApplication::activeWindow());
    TfAPList& frame = dialog->frame();
    frame.Load(business);
    if (!id.isNull())
        frame.rows().locate(QStringLiteral("id_AP_Obj"), id);
    // Called after the load and the lookup, so the button reflects the rows now in the list.
    dialog->updateOk();
    // id and name are written only past this test, so a cancelled dialog leaves the caller's
    // values alone.
    if (runModal(*dialog) != QDialog::Accepted || frame.listEmpty())
        return false;
    id = frame.currentId();
    name = frame.currentName();
    return true;
}

#include "moc_TAPListSelector.cpp"
