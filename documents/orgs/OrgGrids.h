#pragma once

#include <QString>

namespace ravel {
class ClientDataSet;
class DataGrid;
} // namespace ravel

// The columns the organisation windows show, made once.

/// A column of field titled title, width pixels wide.
void AddOrgColumn(ravel::DataGrid* grid, const QString& field, const QString& title, int width,
                  const QString& displayFormat = {});
/// "Банк", "БИК", "Рас. счет", "Кор. счет", "По умолчанию".
void AddBankColumns(ravel::DataGrid* grid);
/// Shows rows read-only under plain titles: the lists keep their order.
void ShowOrgList(ravel::DataGrid* grid, ravel::ClientDataSet& rows);
