/*
 * Lets the user pick one measure of a business from a grid. The current row of the data set is the
 * choice: nothing else stores it, so pickedId and pickedName read it on demand. Init must come
 * first, because it sets the business that the list, adding and editing all use. After an accepted
 * add or edit the list is read again and placed on the measure concerned.
 */
#include "catalogs/places/TMeasureSelector.h"

#include "catalogs/places/uFormApi_Catalogs.h"
#include "core/TDM.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/GuardedSlot.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ravel;

TMeasureSelector::TMeasureSelector(QWidget* parent) : QDialog(parent), m_model(*DM) {
    setWindowTitle(CapMeasureSelector);
    cdsMeasureGetList = new ClientDataSet(this);
    m_model.bindChoice(*cdsMeasureGetList);
    auto* layout = new QVBoxLayout(this);
    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setReadOnly(true);
    grid->setKeyField(QStringLiteral("id_Measure"));
    grid->setDataSet(cdsMeasureGetList);
    QVector<DataGridColumn> columns(2);
    columns[0].fieldName = QStringLiteral("Name");
    columns[0].title = QStringLiteral("Наименование");
    columns[1].fieldName = QStringLiteral("ShortName");
    columns[1].title = QStringLiteral("Короткое наименование");
    grid->setColumns(columns);
    layout->addWidget(grid, 1);
    auto* buttons = new QHBoxLayout;
    btnAdd = new QPushButton(QStringLiteral("Добавить"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnEdit = new QPushButton(QStringLiteral("Редактировать"), this);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnOk->setDefault(true);
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnEdit);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connectGuarded(btnAdd, &QPushButton::clicked, this, &TMeasureSelector::AddClick);
    connectGuarded(btnEdit, &QPushButton::clicked, this, &TMeasureSelector::EditClick);
    connectGuarded(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connectGuarded(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Activating a row accepts the dialog as OK does, and the check keeps it under the same rule
    // that an empty list cannot be accepted.
    connectGuarded(grid, &DataGrid::rowActivated, this, [this](int) {
        if (btnOk->isEnabled())
            accept();
    });
}

void TMeasureSelector::Init(int business, const Value& id) {
    m_business = business;
    reload(id);
}

// Closes and reopens the data set so that it reflects the current business and any saved edit. The
// former row is lost by this, so the caller passes the id to return to; a Null id leaves the
// position as the opening set it.
void TMeasureSelector::reload(const Value& id) {
    cdsMeasureGetList->close();
    m_model.openChoice(*cdsMeasureGetList, m_business);
    if (!id.isNull())
        cdsMeasureGetList->locate(QStringLiteral("id_Measure"), id, LocateOptions{true, false});
    // Has to follow the opening, since the buttons depend on whether the new list has rows.
    updateButtons();
}

void TMeasureSelector::updateButtons() {
    // OK on an empty list would hand back a measure that does not exist.
    const bool any = !cdsMeasureGetList->isEmpty();
    btnOk->setEnabled(any);
    btnEdit->setEnabled(any);
}

// Null when the list is empty, which callers must check before using the id.
Value TMeasureSelector::pickedId() const {
    return cdsMeasureGetList->isEmpty()
               ? Value()
               : cdsMeasureGetList->fieldByName(QStringLiteral("id_Measure"))->value();
}

QString TMeasureSelector::pickedName() const {
    return cdsMeasureGetList->isEmpty()
               ? QString()
               : cdsMeasureGetList->fieldByName(QStringLiteral("Name"))->value().toString();
}

void TMeasureSelector::AddClick() {
    // Starts as -1 for a new measure; after an accepted dialog the list is placed on whatever id
    // the variable then holds. A cancelled dialog leaves the list and its position untouched.
    Value id = -1;
    if (EditMeasureDetails(id, false, -1, QString(), m_business))
        reload(id);
}

void TMeasureSelector::EditClick() {
    Value id = pickedId();
    // On an empty list there is no measure to edit, so a direct call does nothing even without the
    // disabled button.
    if (id.isNull())
        return;
    if (EditMeasureDetails(id, false, -1, QString(), m_business))
        reload(id);
}

#include "moc_TMeasureSelector.cpp"
