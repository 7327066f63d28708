#pragma once

#include "core/model/ModelCheck.h"
#include "platform/data/ClientDataSet.h"

class DataModule;

/// One category of the first version's report and its values ("dsCCP", "dsCCFlt"): a new one is added
/// by "CustRep_CatAdd" and its values written in the same server transaction, so a refused value leaves
/// no category behind.
class CRepCatModel {
public:
    explicit CRepCatModel(DataModule& dm);

    /// Reads the category and its values; -1 for a new one, with no values.
    void load(qint64 category);
    qint64 categoryId() const { return m_id; }
    ravel::ClientDataSet& category() { return cdsCCP; }
    ravel::ClientDataSet& values() { return cdsCCFlt; }

    /// The name must not be blank.
    ModelCheck check() const;
    /// Saves into the report, without the value rows left blank; answers the category's id. Throws
    /// "Ошибка при сохранении" when the server refused the values (or the category), nothing of it stored.
    qint64 save(qint64 report);

private:
    void dropBlankValues();

    DataModule& m_dm;
    qint64 m_id = -1;
    ravel::ClientDataSet cdsCCP;
    ravel::ClientDataSet cdsCCFlt;
};
