/*
 * Lets the user pick one constant of a business in a modal dialog built around the editable
 * constants frame. SelectCnstItem loads the list, places the cursor, runs the dialog and reads the
 * chosen row from the frame's data set. OK follows the list: it is enabled only while there is a
 * row.
 */
#include "autoposting/TCnstItemSelector.h"

#include "autoposting/TfCnstItem.h"
#include "autoposting/model/ApTexts.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/DialogService.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

using namespace ravel;

TCnstItemSelector::TCnstItemSelector(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CnstItemSelector"));
    setWindowTitle(aptext::CnstSelectorCaption);
    auto* layout = new QVBoxLayout(this);
    fCnstItem = new TfCnstItem(this);
    fCnstItem->setObjectName(QStringLiteral("fCnstItem"));
    layout->addWidget(fCnstItem, 1);
    auto* buttons = new QHBoxLayout;
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The frame can add and delete constants while the dialog is open, so OK is recomputed on both
    // signals.
    connect(fCnstItem, &TfCnstItem::listChanged, this, [this] { updateOk(); });
    connect(fCnstItem, &TfCnstItem::rowChanged, this, [this] { updateOk(); });
    // A double click picks, when there is something to pick.
    fCnstItem->useAsChooser([this] {
        if (btnOk->isEnabled())
            accept();
    });
    resize(420, 480);
}

void TCnstItemSelector::updateOk() {
    btnOk->setEnabled(!fCnstItem->listEmpty());
}

bool SelectCnstItem(qint64 business, qint64& id, QString& name, double& value) {
    auto dialog = std::make_unique<TCnstItemSelector>(QApplication::activeWindow());
    TfCnstItem& frame = dialog->frame();
    frame.Load(business);
    // When the given id is not in the list, the choice starts at the first row, provided the data
    // set is open.
    if (!frame.locate(id) && frame.rows().active())
        frame.rows().first();
    // Sets the button for the list just loaded, without relying on a signal from the frame.
    dialog->updateOk();
    // An empty list counts as no choice even after OK, and id, name and value then keep the
    // caller's values.
    if (runModal(*dialog) != QDialog::Accepted || frame.listEmpty())
        return false;
    ClientDataSet& rows = frame.rows();
    id = rows.fieldByName(QStringLiteral("id_CnstItem"))->value().toInt();
    name = rows.fieldByName(QStringLiteral("Name"))->value().toString();
    value = rows.fieldByName(QStringLiteral("Val"))->value().toDouble();
    return true;
}

#include "moc_TCnstItemSelector.cpp"
