#pragma once

#include "archive/model/BatchVisa.h"
#include "core/model/ModelCheck.h"
#include "platform/data/ClientDataSet.h"

#include <QList>
#include <functional>

class DataModule;

/// The due accrual lines of a run ("dsAPNGen") with the base sum and result currency the user gives, their
/// checks, the accrual of them all in one call ("APN_AccListDoItList": each line's operation, its due-date
/// record and its group's report in one server write, so that no line is accrued twice), and the visa of
/// the operations made, judged as their editors judge, in one call for as many as pass.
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
    /// Accrues every row in their order: per row the new operation's id, or a code of
    /// common/AccrualAnswer.h (0 no longer due: another run took it; -1 refused, where the run stopped,
    /// the rows before it accrued; -2 not reached). A refusal of the whole call refuses the first row.
    QList<qint64> accrueAll();
    /// Visas the operations made, in their order, by the batch visa, as "Визировать выделенное" of the
    /// archive does: a refusal is named and asked about (goOn), an operation only its editor judges goes to
    /// inEditor.
    VisaRun visaAll(const QList<qint64>& ids, const BatchVisa::EditorVisa& inEditor,
                    const BatchVisa::GoOn& goOn, const BatchVisa::Progress& progress = {});

    /// The cell of field in a visible row of the due lines is one the user fills (a red frame): the base
    /// sum and the result currency of a percentage line.
    static bool needsValue(const ravel::ClientDataSet& rows, int visibleRow, const QString& field);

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
