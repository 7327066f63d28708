#pragma once

#include "core/model/ModelCheck.h"
#include "platform/data/Value.h"

#include <QString>

class DataModule;

namespace ravel {
class ClientDataSet;
}

/// A business as its detail form shows it. The currency choice: 0 the base currency, 1 the dollar, 2 the
/// euro, 3 another one (-1 none chosen).
struct BusinessRecord {
    QString name;
    QString shortName;
    QString num;
    int currencyChoice = -1;
};

/// The businesses without their windows: the list, hiding, restoring and erasing one, and the record of
/// the detail form. A new business gets the dollar and the euro; its whole save is one server transaction,
/// so a failed step leaves no currency without a business.
class BusinessModel {
public:
    explicit BusinessModel(DataModule& session);

    /// Gives the list every business ("dsBsnByFunc" for no user).
    void bindList(ravel::ClientDataSet& list) const;
    /// Hides (call type 2) or restores (3) a business; false when the server refused.
    bool setHidden(int callType, const ravel::Value& id) const;
    /// Whether the password is the logged-in user's (the session re-checks its own user only).
    bool passwordHolds(const ravel::Value& password) const;
    /// Erases the business and everything of it.
    void erase(const ravel::Value& id) const;

    /// Reads the record (-1: a new business, nothing read but the empty record).
    BusinessRecord load(const ravel::Value& id);
    /// The required fields of the record (id -1: a new business); the field names "Name", "ShortName",
    /// "Num", "Currency".
    static ModelCheck check(const BusinessRecord& record, const ravel::Value& id);
    /// Saves the record (id -1: a new business); the business's id, or Null (nothing stored) when the
    /// server refused a step.
    ravel::Value save(const BusinessRecord& record, const ravel::Value& id);
    /// The last save was refused for a name another business has.
    bool nameTaken() const { return m_nameTaken; }

private:
    /// "dsCur2" of the business, available for payments.
    void openCurrencies(ravel::ClientDataSet& cur, const ravel::Value& business) const;

    DataModule& m_session;
    ravel::Value m_currency; // the loaded record's business currency
    bool m_nameTaken = false;
};

inline const QString TxtBusinessMissing = QStringLiteral("Введены не все данные");
inline const QString TxtBusinessNameTaken = QStringLiteral("Бизнес «%1» уже существует. Измените название");
