#pragma once

#include "core/model/ModelCheck.h"
#include "platform/data/ClientDataSet.h"

class DataModule;

/// The due accrual lines of a run ("dsAPNGen") with the base sum and result currency the user gives, their
/// checks, and the accrual of one line ("APN_AccListDoIt": its operation and its due-date record in one
/// server write, so that no line is accrued twice) followed by the report of its group ("APN_ObjDoIt").
class ApnRunModel {
public:
    explicit ApnRunModel(DataModule& session);

    /// A run needs a business above 0 and right 5000 in it.
    bool allowed(qint64 business) const;
    /// Reads the due lines of the group (-1: every group of the business) and the business's currencies.
    void load(qint64 group, qint64 business);
    qint64 business() const { return m_business; }
    ravel::ClientDataSet& rows() { return m_rows; }

    /// The first row a creation would stop at, current, with its message and the field to focus.
    ModelCheck check();
    /// Accrues the current row: the new operation's id; 0 when the line is no longer due (another run took
    /// it); -1 when the server refused it.
    qint64 accrueCurrent();
    /// Tells the server the current row's group was carried out.
    void reportCurrentGroup();

private:
    DataModule& m_session;
    ravel::ClientDataSet m_rows;
    qint64 m_business = -1;
};

// The fields of a due line the run reads and the user fills.
namespace apnfield {
inline const QString Rate = QStringLiteral("APrc");
inline const QString Base = QStringLiteral("APPP");
inline const QString Currency2 = QStringLiteral("Id_Currency2");
inline const QString CurrencyName2 = QStringLiteral("CName2");
inline const QString Accrued = QStringLiteral("AR");
inline const QString AccruedCurrencyName = QStringLiteral("ARC");
inline const QString AccruedCurrency = QStringLiteral("id_Cur");
inline const QString Line = QStringLiteral("id_APN_AccList");
inline const QString Group = QStringLiteral("id_APN_Obj");
} // namespace apnfield
