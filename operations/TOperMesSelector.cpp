/*
 * Offers the measures of a ware in a read-only grid for the user to pick one. The grid works
 * directly on the model's dataset, and the dialog neither loads that set nor hands out a choice.
 * The caller therefore fills it through model() before showing the dialog and looks there again
 * once it was accepted.
 */
#include "operations/TOperMesSelector.h"

#include "core/TDM.h"
#include "core/grid/GridServices.h"
#include "operations/model/OperTexts.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/GuardedSlot.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ravel;

TOperMesSelector::TOperMesSelector(QWidget* parent)
    : QDialog(parent), m_model(*DM), grid(new DataGrid(this)), btnOk(new QPushButton(OperTexts::BtnOk, this)),
      btnCancel(new QPushButton(OperTexts::BtnCancel, this)),
      btnClear(new QPushButton(OperTexts::CapClear, this)) {
    setWindowTitle(OperTexts::CapMesSelector);
    grid->setObjectName(QStringLiteral("grid"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnClear->setObjectName(QStringLiteral("btnClear"));
    grid->setReadOnly(true);
    // The grid's own sorting is off because the title click handler below does the sorting.
    grid->setAutoSort(false);
    grid->setDataSet(&m_model.cdsWMes);
    DataGridColumn name;
    name.fieldName = QStringLiteral("Name");
    name.title = OperTexts::LblWare;
    name.width = 160;
    DataGridColumn shortName;
    shortName.fieldName = QStringLiteral("ShortName");
    shortName.title = OperTexts::ColMesShort;
    shortName.width = 140;
    grid->setColumns({name, shortName});
    btnOk->setDefault(true);
    btnClear->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnClear);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);
    connectGuarded(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connectGuarded(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Activating a row accepts at once, just as OK does.
    connectGuarded(grid, &DataGrid::rowActivated, this, [this](int) { accept(); });
    connectGuarded(grid, &DataGrid::titleClicked, this, [this](int column, Qt::KeyboardModifiers) {
        Field* f = grid->columnField(column);
        // A title with no field behind it and a column of raw bytes are skipped: the first has
        // nothing to sort by, and the second has no order useful to a reader.
        if (f && f->dataType() != FieldType::Bytes)
            SortByFieldClick(f);
    });
}

#include "moc_TOperMesSelector.cpp"
