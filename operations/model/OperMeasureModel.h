#pragma once

#include "platform/data/ClientDataSet.h"

class DataModule;

/// What a measure choice hands back to the line.
struct MeasureChoice {
    ravel::Value id_Measure;
    QString shortName;
    double koef = 1;
};

/// The measures a ware line may take ("dsWMes"), without a window.
class OperMeasureModel {
public:
    explicit OperMeasureModel(DataModule& session);
    /// Opens the ware's measures with the cursor on the current measure.
    void open(const ravel::Value& id_Goods, const ravel::Value& id_Measure);
    /// The current row as a choice: a measure without a base counts 1 whatever its coefficient says.
    MeasureChoice current() const;

    ravel::ClientDataSet cdsWMes;
};
