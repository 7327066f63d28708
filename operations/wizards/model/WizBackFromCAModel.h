#pragma once

#include "operations/wizards/model/WizBackModel.h"

#include <QString>

/// The shipment return wizard without its window: the wares of a shipment to a counterparty taken back
/// into a warehouse at their average price there, each line with its part of the shipped sum, visaed, in
/// one server transaction.
class WizBackFromCAModel : public WizBackModel {
public:
    using WizBackModel::WizBackModel;

    /// A shipment with a representative; anything else raises "Это не отгрузка...".
    void Init(qint64 id_Oper);
    /// The receiving warehouse (the header in the client only); an object of another kind raises.
    void setWarehouse(const ravel::Value& id, const QString& name, int objType);
    ModelCheck Validate() { return validateLines(); }
    bool Save();
};
