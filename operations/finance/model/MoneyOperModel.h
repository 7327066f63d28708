#pragma once

#include "core/model/ModelCheck.h"
#include "core/model/TOperParamz.h"
#include "operations/model/LoadedRows.h"
#include "platform/data/ClientDataSet.h"

#include <QStringList>
#include <initializer_list>
#include <utility>

class DataModule;
class OperBudgetLinesModel;
class OperExtDataModel;

/// What the money editors share without their windows: the operation header of "dsOperProp_v2" and the two
/// distribution lists of its business, the opening parameters, the copy of a loaded operation into a new
/// one, the document texts, the change lines and the save through SaveOperRecord.
class MoneyOperModel {
public:
    /// One line of a change list: the header field, its caption, whether the values are shown.
    struct ChangeSpec {
        const char* field;
        QString caption;
        bool values = true;
    };

    MoneyOperModel(DataModule& dm, OperExtDataModel* ext, OperBudgetLinesModel* budget);
    virtual ~MoneyOperModel() = default;
    MoneyOperModel(const MoneyOperModel&) = delete;
    MoneyOperModel& operator=(const MoneyOperModel&) = delete;

    /// SaveOperRecord of a modified operation, the closing cycle's save; false when there was nothing to
    /// store.
    virtual bool StoreOper() = 0;

    const TOperParamz& params() const { return m_params; }
    /// -1 until a new operation is stored.
    int GetOperID() const { return m_params.id_Oper; }
    bool isNew() const { return m_params.id_Oper == -1; }
    /// New, or the header, extra data or budget lines changed since loading or the last store.
    bool IsModified() const;
    /// Takes the operation as the editor opened it, once its controls are shown.
    void markLoaded();
    /// An operation, new or stored, nobody has typed into since markLoaded: closing it loses nothing. What
    /// loading and the controls wrote into its rows counts for nothing.
    bool untouched() const;
    /// Required controls are coloured once the user has pressed OK or a saved operation was loaded.
    bool highlight() const { return m_highlight; }
    void setHighlight(bool on) { m_highlight = on; }

    ravel::Value value(const char* field) const;
    QString text(const char* field) const;
    /// Writes the values into the header and posts it.
    void set(std::initializer_list<std::pair<const char*, ravel::Value>> values);
    ravel::Value business() const { return value("id_business"); }
    qint64 businessId() const;

    /// Reopens both distribution lists for the header's business.
    void openDistributions();
    /// The name of the header's formal (or functional) distribution, empty without one.
    QString distributionName(bool formal) const;
    /// A distribution can be added once the header has a business.
    bool mayAddDistribution() const;
    /// "OP_FormalDistribAdd" / "OP_FuncDistribAdd" for the business; true with the list reopened and the
    /// new distribution in the header. A refusal changes nothing.
    bool addDistribution(bool formal, const QString& name);

    /// The clipboard's text into "Imp_PayBasic", "AccInv_PayAssignment" or "Contract": trimmed, without
    /// "&", carriage returns and line feeds; nothing for a blank text.
    void pasteDocText(const char* field, const QString& clipboard);

    /// The header has changes not sent yet.
    bool headerChanged() const;
    /// The change lines of the header in the order given; empty for a new operation.
    QStringList changeLines(const QList<ChangeSpec>& specs);
    /// The question of the change confirmation: the heading and the lines.
    static QString changeQuestion(const QStringList& lines);

    ravel::ClientDataSet cdsOperFin;
    ravel::ClientDataSet cdsFormal;
    ravel::ClientDataSet cdsFunc;

protected:
    /// Opens the header of operation id seen from its side mirr.
    void openHeader(int id, bool mirr);
    /// The common steps that make a loaded operation a new one (a copy or a correction): the old id is
    /// answered, the id becomes -1, the extra data and budget lines are copied, the header loses its
    /// identity, visa and state; a correction gets "Коррекция операции №" in its comment.
    int turnIntoNew(bool keepMirrFlag);
    /// SaveOperRecord with the header, the extra data and budget lines the editor keeps, in one server
    /// transaction; errors reach the caller.
    bool storeHeader(bool withExt, bool withBudget);

    DataModule& m_dm;
    TOperParamz m_params;
    bool m_highlight = false;
    OperExtDataModel* m_ext;
    OperBudgetLinesModel* m_budget;
    LoadedRows m_loadedHeader;
    LoadedRows m_loadedExt;
};
