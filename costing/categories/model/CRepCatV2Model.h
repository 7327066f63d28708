#pragma once

#include "core/model/ModelCheck.h"
#include "platform/data/ClientDataSet.h"

#include <QString>

class DataModule;

/// One category of the second version's report ("dsCCP") as its editor shows it: the distribution
/// conditions split into their sign ("=" or "<>") and the dictionary entry, the names of the parent, the
/// own object and the counterparty, and the saving by "CustRep_CatAdd" or the change packet.
class CRepCatV2Model {
public:
    explicit CRepCatV2Model(DataModule& dm);

    /// Reads the category (-1: a new one of the variant, under parent when it is above 0) and the
    /// distribution dictionaries of the costing business.
    void load(qint64 category, qint64 variant, qint64 parent);
    qint64 categoryId() const { return m_id; }
    qint64 variant() const { return m_variant; }
    ravel::ClientDataSet& category() { return cdsCCP; }
    ravel::ClientDataSet& formal() { return cdsFormal; }
    ravel::ClientDataSet& functional() { return cdsFunc; }

    /// "<>" is shown for a negative stored id, the entry then shown by its positive id.
    bool formalNegated() const { return m_formalNot; }
    bool funcNegated() const { return m_funcNot; }
    void setFormalNegated(bool on) { m_formalNot = on; }
    void setFuncNegated(bool on) { m_funcNot = on; }

    QString parentName() const { return m_parentName; }
    QString accountName() const { return m_accountName; }
    QString counterpartyName() const { return m_caName; }

    /// The parent chosen in the picker; Null unhooks the category.
    void setParent(const ravel::Value& parent, const QString& name);
    void setAccount(const ravel::Value& account, const QString& name);
    void setCounterparty(const ravel::Value& counterparty, const QString& name);

    ModelCheck check() const;
    /// Saves; false when the server refused the change of an existing category (nothing stored, the
    /// editor stays as it was). A new category's id is categoryId() afterwards.
    bool save();

private:
    ravel::Value nameOf(const QString& method, const ravel::Value& id) const;
    QString categoryName(qint64 id);
    void setField(const QString& name, const ravel::Value& v);

    DataModule& m_dm;
    qint64 m_id = -1;
    qint64 m_variant = -1;
    bool m_formalNot = false;
    bool m_funcNot = false;
    QString m_parentName;
    QString m_accountName;
    QString m_caName;
    ravel::ClientDataSet cdsCCP;
    ravel::ClientDataSet ClientDataSet1; // a parent's name
    ravel::ClientDataSet cdsFormal;
    ravel::ClientDataSet cdsFunc;
};
