#pragma once

#include "catalogs/admin/model/TableReIndexModel.h"

#include <QDialog>

namespace ravel {
class ClientDataSet;
class DataGrid;
} // namespace ravel

/// The nine server tables with their damage figure; the marked ones are rebuilt on request.
class TTableReIndex : public QDialog {
    Q_OBJECT
public:
    explicit TTableReIndex(QWidget* parent = nullptr);

    void FillTables();
    void CheckTables();
    void ReIndex();
    /// A click on the first column flips the mark of that row.
    void toggleMark(int row, int column);

private:
    ravel::ClientDataSet* cds = nullptr; // the model's
    ravel::DataGrid* grid = nullptr;

    TableReIndexModel m_model;
};
