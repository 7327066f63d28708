#pragma once

#include "platform/data/ClientDataSet.h"

class DataModule;

/// One side of the rates chooser: the currency as the list holds it.
struct CrnRateSide {
    bool found = false; // the currency is in the list; else the side stays empty
    QString shortName;
    double rate = 0;       // of one unit
    bool editable = false; // the base currency's rate is fixed at 1
};

/// The two rates of an operation in two currencies ("dsCur2"), without a window.
class CrnRateModel {
public:
    explicit CrnRateModel(DataModule& session);
    /// The business's currencies available for payments.
    void open(const ravel::Value& business);
    CrnRateSide side(const ravel::Value& id_Currency);
    /// A pasted rate: the clipboard text read as a number, nothing for 0 or text that is no number.
    static bool pastedRate(const QString& clipboard, double& rate);

    ravel::ClientDataSet cdsCur;
};
