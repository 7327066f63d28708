#pragma once

#include "autoposting/model/ApCondModel.h"
#include "autoposting/model/TSummData.h"
#include "core/model/ModelCheck.h"
#include "platform/data/ClientDataSet.h"

#include <QMap>
#include <optional>

class DataModule;

// The modes of a template field and of its sums as the editor shows them.
namespace apmode {
inline constexpr int None = 0;
inline constexpr int Empty = 1;    // "пусто"
inline constexpr int AsSource = 2; // "как в операции"
inline constexpr int Given = 3;    // "указать"
inline constexpr int Fourth = 4;   // no caption
inline constexpr int CurOper = 5;  // "валюта операции"
inline constexpr int CurSys = 6;   // "валюта зачета"
/// The code the server keeps for a mode, and the mode of a kept code (0 for a code of no mode).
int stored(int mode);
int fromStored(const ravel::Value& code);
QString caption(int mode);
} // namespace apmode

// The codes of template fields.
namespace apfield {
inline constexpr int OwnAcc = 1;
inline constexpr int OwnWh = 2;
inline constexpr int Repr = 3;
inline constexpr int Koeff = 4;
inline constexpr int OwnMn = 6;
inline constexpr int OtherAcc = 7;
inline constexpr int OtherWh = 8;
inline constexpr int OtherMn = 9;
inline constexpr int Formal = 14;
inline constexpr int Func = 15;
inline constexpr int Counterparty = 16;
inline constexpr int FirstText = 17;
inline constexpr int OwnAll = 10000;
inline constexpr int OtherAll = 10001;
} // namespace apfield

/// One field of a template: its mode and its value.
struct ApOperItem {
    int mode = apmode::None;
    ravel::Value value;
};

/// A sum of a template: its mode, its currency's mode and currency, and its formula.
struct ApOperSum {
    int mode = apmode::Empty;
    int curMode = apmode::Empty;
    ravel::Value currency;
    QString currencyName;
    ravel::Value id;
    QString cnstName;
    TSummData data;
};

/// One operation template: its load ("dsAPOI", "dsAPSumm", "dsAP", "dsAPGoods" and the business's lists),
/// the rules of its grid, its checks, and its save in one server transaction ("AP_ObjItemEdit",
/// "AP_ObjItemSummAdd", "AP_OperClear", "AP_OperAdd" and the ware lines), the fields and lines sent as one
/// batch.
class ApOperModel {
public:
    explicit ApOperModel(DataModule& session);

    /// Fills the template (id -1: a new one) of the condition; a copy becomes a new template named "новое"
    /// with new sums and new ware lines. A read that fails raises its error.
    void load(qint64 id, qint64 condition, qint64 business, bool copy);
    qint64 id() const { return m_id; }
    qint64 business() const { return m_business; }
    QString businessName() const { return m_lists.businessName(); }
    ravel::Value condition() const { return m_condition; }
    QString conditionName() const { return m_conditionName; }
    void setCondition(const ravel::Value& id, const QString& name);

    ravel::Value kind;
    ravel::Value direction;
    ravel::Value correct;
    QString name;
    QString ownName;
    QString otherName;
    QString counterpartyName;
    ApOperSum sum;
    ApOperSum offsetSum;

    ApOperItem& item(int code) { return m_items[code]; }
    ApOperItem itemValue(int code) const { return m_items.value(code); }
    /// The codes a grid row sets the mode of (the object rows set several).
    static QVector<int> codesOf(int row);
    /// The mode a row shows: its first code's, or its sum's.
    int rowMode(int row) const;
    void setRowMode(int row, int mode);
    bool rowShown(int row) const;
    QString rowCaption(int row) const;
    /// A kind of 4 (offsetting) clears an other object that is no representative.
    void setKind(const ravel::Value& kind);
    /// Clears the object of a side and takes the chosen one; false for a kind the side cannot hold.
    bool setObject(bool own, int objKind, const ravel::Value& id, const QString& objName);
    ApOperSum& sumOf(bool offset) { return offset ? offsetSum : sum; }
    /// The formula the user edited, its constant's name read again ("AP_CnstGetProp").
    void setSum(bool offset, const TSummData& data);
    QString sumText(bool offset) const;

    ravel::ClientDataSet& formal() { return m_lists.formal; }
    ravel::ClientDataSet& func() { return m_lists.func; }
    ravel::ClientDataSet& currencies() { return m_lists.currencies; }
    const QVector<ApExtraField>& extraFields() const { return m_lists.extraFields(); }

    /// The ware lines; open once a ware template was shown.
    ravel::ClientDataSet& wares() { return m_wares; }
    bool waresOpen() const { return m_wares.active(); }
    /// Opens the ware lines of the template when kind 1 shows them and they are not open yet.
    void showWares();
    /// Appends a line for the ware; false (the list on that ware's line) when it is listed already.
    bool addWare(const ravel::Value& ware, const QString& wareName);
    void clearWares();
    /// Whether a save would have to empty the ware list of a template that is no longer a ware one.
    bool waresToClear() const {
        return waresOpen() && !ravel::Value::sameValue(kind, ravel::Value(1)) && !m_wares.isEmpty();
    }

    /// The first incomplete part: its caption, text and the row (its code as text, or "ware:" and the
    /// line's number) to select.
    ModelCheck check();

    /// The fields a save writes: code, template, stored mode, text, number.
    QVector<QVector<ravel::Value>> operRows(qint64 id) const;
    /// The 20 arguments of "AP_ObjItemSummAdd" for a sum as a save prepares it.
    QVector<ravel::Value> summArgs(const ApOperSum& s, bool offset, qint64 id) const;
    /// Writes the template; sendWares false leaves the stored ware lines alone. Raises on failure, with
    /// the template's and the sums' ids as they were.
    void save(bool sendWares);
    int lastSaveTrips() const { return m_trips; }

private:
    void readSums(ravel::ClientDataSet& sums);
    void readItems(ravel::ClientDataSet& rows);
    void readNames();
    QString nameOf(const QString& method, const ravel::Value& id) const;
    static void prepareSum(ApOperSum& s);
    /// The generation constant's name; none when there is no constant or the server names none.
    std::optional<QString> cnstName(const ravel::Value& id) const;

    DataModule& m_session;
    qint64 m_id = -1;
    qint64 m_business = -1;
    ravel::Value m_condition;
    QString m_conditionName;
    QMap<int, ApOperItem> m_items;
    ApBusinessLists m_lists;
    ravel::ClientDataSet m_wares;
    int m_trips = 0;
};
