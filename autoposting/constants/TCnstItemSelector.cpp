/*
 * Lets the user pick one constant of a business in a modal dialog and returns it through the
 * reference arguments. SelectCnstItem loads the frame, places the cursor and refreshes the OK
 * button before the dialog is shown.
 */
#include "autoposting/constants/TCnstItemSelector.h"

#include "autoposting/constants/TfCnstItem.h"
#include "autoposting/model/ApTexts.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/DialogService.h"

#include <QApplication>
#include <memory>

using namespace ravel;

TCnstItemSelector::TCnstItemSelector(QWidget* parent)
    : ApPickerDialog(parent, QStringLiteral("CnstItemSelector"), aptext::CnstSelectorCaption) {
    fCnstItem = new TfCnstItem(this);
    setFrame(fCnstItem, QStringLiteral("fCnstItem"));
    resize(420, 480);
}

bool SelectCnstItem(qint64 business, qint64& id, QString& name, double& value) {
    auto dialog = std::make_unique<TCnstItemSelector>(QApplication::activeWindow());
    TfCnstItem& frame = dialog->frame();
    frame.Load(business);
    // An id that is not listed leaves the cursor unplaced, so the first row becomes the starting
    // choice.
    if (!frame.locate(id) && frame.rows().active())
        frame.rows().first();
    dialog->updateOk();
    // An accepted dialog over an empty list has no row to read; returning here leaves id, name and
    // value unchanged.
    if (runModal(*dialog) != QDialog::Accepted || frame.listEmpty())
        return false;
    ClientDataSet& rows = frame.rows();
    id = rows.fieldByName(QStringLiteral("id_CnstItem"))->value().toInt();
    name = rows.fieldByName(QStringLiteral("Name"))->value().toString();
    value = rows.fieldByName(QStringLiteral("Val"))->value().toDouble();
    return true;
}

#include "moc_TCnstItemSelector.cpp"
