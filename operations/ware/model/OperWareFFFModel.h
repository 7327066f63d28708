#pragma once

#include "core/model/ModelCheck.h"
#include "core/model/TOperParamz.h"
#include "core/model/TSelectedObj.h"
#include "operations/model/LoadedRows.h"
#include "operations/model/OperOldDataModel.h"
#include "platform/data/ClientDataSet.h"

#include <QStringList>

class DataModule;

/// A ware opening balance (kind 101) without its frame: one warehouse, a settlement currency, a comment and
/// the lines; no other object, offset, distributions, extra data or server prices. Read only means read
/// only: the lines can be neither changed nor sent.
class OperWareFFFModel {
public:
    explicit OperWareFFFModel(DataModule& dm);
    OperWareFFFModel(const OperWareFFFModel&) = delete;
    OperWareFFFModel& operator=(const OperWareFFFModel&) = delete;

    ravel::ClientDataSet cdsOperFin;
    ravel::ClientDataSet cdsOperWare;
    ravel::ClientDataSet cdsFormal;
    ravel::ClientDataSet cdsFunc;
    /// "Исходные данные": the stored operation (the copied or corrected one for a copy) as its properties.
    OperOldDataModel oldData;

    TOperParamz FParamz;
    bool FHighlight = false;
    bool FSameMeasure = true;
    int typeIndex = -1;
    ravel::Value operCur;
    QString operCurName;
    /// The frame refuses the grid's own appends while it is on.
    bool insertGuard = true;

    void LoadOper(const TOperParamz& params);
    int GetOperID() const { return FParamz.id_Oper; }
    bool readOnly() const { return FParamz.ReadOnly; }
    ravel::Value header(const char* name) const;
    void setHeader(const char* name, const ravel::Value& value);

    /// The warehouse chosen (kind 3 only); another business drops the lines.
    void setWarehouse(const TSelectedObj& sel);
    /// False when the ware already stands in a line (the current one included); the caller shows why.
    bool putWare(const ravel::Value& goods, const QString& name, bool replace);
    /// True when the price question is due; Yes then applies the ratio to both prices.
    bool setMeasure(const ravel::Value& id, const QString& shortName, double koef);
    void applyMeasureRatio();
    void setWareSum(double sum);
    void setCell(const QString& field, const ravel::Value& value);
    void deleteCurrent();
    void clear();

    bool canChangeLines() const { return !readOnly(); }
    bool canDelete() const { return canChangeLines() && !cdsOperWare.isEmpty(); }

    ModelCheck CheckData();
    void StoreControls();
    QStringList changeList();
    bool IsModified() const;
    /// Takes the operation as the editor opened it, once its controls are shown (their state stored).
    void markLoaded();
    /// An operation, new or stored, nobody has typed into since markLoaded: closing it loses nothing. What
    /// loading and the controls wrote into its rows counts for nothing.
    bool untouched();
    bool StoreOper();

private:
    void CheckSameMeasure();
    DataModule& m_dm;
    double m_ratio = 1;
    LoadedRows m_loadedHeader;
    LoadedRows m_loadedLines;
};
