/*
 * Sets up grids for organisation windows: adds columns one by one or as the fixed bank set, and
 * attaches the rows to show.
 */
#include "documents/orgs/OrgGrids.h"

#include "core/model/BankCode.h"
#include "documents/orgs/model/DocOrgTexts.h"
#include "platform/ui/grid/DataGrid.h"

void AddOrgColumn(ravel::DataGrid* grid, const QString& field, const QString& title, int width,
                  const QString& displayFormat) {
    ravel::DataGridColumn c;
    c.fieldName = field;
    c.title = title;
    c.width = width;
    c.displayFormat = displayFormat;
    grid->addColumn(c);
}

// Columns appear in the order they are added.
void AddBankColumns(ravel::DataGrid* grid) {
    AddOrgColumn(grid, docorgtext::Bank, QStringLiteral("Банк"), 200);
    AddOrgColumn(grid, docorgtext::BIK, QStringLiteral("БИК"), 90, ravel::BankCodeFormat);
    AddOrgColumn(grid, docorgtext::Acc, QStringLiteral("Рас. счет"), 160);
    AddOrgColumn(grid, docorgtext::CorAcc, QStringLiteral("Кор. счет"), 160);
    AddOrgColumn(grid, docorgtext::DefBank, docorgtext::TitleDefault, 110);
}

void ShowOrgList(ravel::DataGrid* grid, ravel::ClientDataSet& rows) {
    grid->setReadOnly(true);
    grid->setAutoSort(false);
    // The grid is given the address of rows, so the caller must keep them alive while it shows
    // them.
    grid->setDataSet(&rows);
}
