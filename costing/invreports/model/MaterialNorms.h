#pragma once

#include <QString>

namespace ravel {
class ClientDataSet;
class WorkbookWriter;
} // namespace ravel

/// What the order window's page "Отчет" holds once its "Пересчитать" has read the report: the materials
/// consumed ("dsBuh" kind 2: "GName", "MSName", "Amount", "Summ"), the products made (kind 1: "GName",
/// "MSName", "DateCreate", "Amount"), the cost of a plate and of the film, and the footer text of the fact
/// hours of the time grid.
struct MaterialNormsInput {
    QString orderNumber;
    const ravel::ClientDataSet* materials = nullptr;
    const ravel::ClientDataSet* products = nullptr;
    double plateCost = 0;
    double filmCost = 0;
    QString factHoursText;
};

/// The material norms of an order on the current sheet of book: the materials' table under its title from
/// row 1, the products' table with their total below it, the two costs and the hours line.
void WriteMaterialNorms(const MaterialNormsInput& in, ravel::WorkbookWriter& book);

/// Writes the material norms into a new workbook in the documents folder and opens it; answers its path.
/// Errors of writing or opening reach the caller.
QString MaterialNormsToExcel(const MaterialNormsInput& in);
