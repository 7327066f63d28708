#pragma once

#include "autoposting/model/ApBusinessLists.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Value.h"

#include <QMap>
#include <QString>
#include <QVector>

class ApRecordRead;
class DataModule;

// The rows of the condition grid by kind, and the parameter codes a condition row carries.
namespace apcond {
enum Row : int {
    Business = 1,
    Direction = 2,
    Kind = 3,
    Correct = 4,
    Own = 5,
    Other = 6,
    Counterparty = 7,
    Purpose = 8,
    Formal = 9,
    Func = 10,
    PayBasic = 11,
    PayAssignment = 12,
    Contract = 13,
    Comment = 14,
    CurOper = 15,
    CurSys = 16,
    SumOper = 17,
    SumSys = 18,
    Automatic = 19,
    Ware = 20,
};
inline constexpr int SumCode = 5;
inline constexpr int OffsetSumCode = 11;
inline constexpr int FirstCarried = 21;
inline constexpr int LastCarried = 24;
inline constexpr int ExtraNumber = 1;
inline constexpr int ExtraText = 2;
inline constexpr int ExtraDate = 3;
inline constexpr int ExtraSlots = 15;
inline constexpr int OpEqual = 0;
inline constexpr int OpBetween = 6;
inline constexpr int OpOutside = 7;
/// The parameter code of extra-data field number of type: -(type * 256 + number).
constexpr int extraCode(int type, int number) {
    return -(type * 256 + number);
}
} // namespace apcond

/// An item of an in-cell choice list: its text and the value it stands for.
struct ApChoice {
    QString text;
    ravel::Value value;
};

/// The choice lists of the condition grid, in their order (all but the operators start with an empty item).
namespace apchoices {
const QVector<ApChoice>& kinds();
const QVector<ApChoice>& yesNo();
const QVector<ApChoice>& directions();
const QVector<ApChoice>& purposes();
const QVector<ApChoice>& operators();
/// The text of the item whose value equals value; empty when none does.
QString textOf(const QVector<ApChoice>& list, const ravel::Value& value);
} // namespace apchoices

/// An own or other object of a condition: at most one id set, and its name.
struct ApPlace {
    ravel::Value acc;
    ravel::Value wh;
    ravel::Value mn;
    ravel::Value repr;
    QString name;
    void clear() { *this = ApPlace(); }
    /// The object kind of the first id set (2 account, 3 warehouse, 4 manufacture, 7 representative) and
    /// that id; kind 0 when none is.
    int kind() const;
    ravel::Value id() const;
    /// Sets the id of the kind; false (the place left clear) for a kind the place cannot hold.
    bool set(int kind, const ravel::Value& id, const QString& name, bool mayBeRepr);
};

/// A comparison on the operation sum or the offset sum.
struct ApCondSum {
    int op = apcond::OpEqual;
    ravel::Value first;
    ravel::Value second;
    bool usesSecond() const { return op == apcond::OpBetween || op == apcond::OpOutside; }
};

/// What one condition holds while it is edited.
struct ApCondParams {
    qint64 business = -1;
    QString businessName;
    QString name;
    ravel::Value user;
    ravel::Value operVid;
    ravel::Value operTypeIn;
    ravel::Value correct;
    ravel::Value autoGen;
    ravel::Value koeff;
    ravel::Value formal;
    ravel::Value func;
    ravel::Value curOper;
    ravel::Value curSys;
    ravel::Value counterparty;
    QString counterpartyName;
    ravel::Value goods;
    QString goodsName;
    ApPlace own;
    ApPlace other;
    /// Imp_PayBasic, AccInv_PayAssignment, Contract, OpComment by their rows 11 to 14.
    QMap<int, ravel::Value> texts;
    ApCondSum sum;
    ApCondSum offsetSum;
    /// The values of codes 21 to 24, never shown and written back as read.
    QMap<int, ravel::Value> carried;
    /// The values of the extra-data fields by code: a number, a text or a date.
    QMap<int, ravel::Value> extra;
};

/// One auto-posting condition: its load ("dsAPObj", "dsAPCond" and the business's lists), the rules of its
/// grid, and its save ("AP_ObjEdit", "AP_CondClear", "AP_CondAdd") in one server transaction, sent as one
/// batch once the condition has its id.
class ApCondModel {
public:
    explicit ApCondModel(DataModule& session);

    /// Fills the condition (id -1: a new one); a copy becomes a new condition named "новое". A read or
    /// call that fails raises its error.
    void load(qint64 id, qint64 business, bool copy);
    qint64 id() const { return m_id; }
    ApCondParams& params() { return m_p; }
    const ApCondParams& params() const { return m_p; }

    ravel::ClientDataSet& formal() { return m_lists.formal; }
    ravel::ClientDataSet& func() { return m_lists.func; }
    ravel::ClientDataSet& currencies() { return m_lists.currencies; }
    const QVector<ApExtraField>& extraFields() const { return m_lists.extraFields(); }

    /// The fixed rows in the grid's order.
    static const QVector<int>& rowOrder();
    static QString caption(int row);
    bool rowShown(int row) const;
    QString rowCaption(int row) const;
    ApCondSum& sumOf(int row) { return row == apcond::SumSys ? m_p.offsetSum : m_p.sum; }
    /// A kind of 4 (offsetting) clears an other object that is no representative.
    void setKind(const ravel::Value& kind);
    /// The text a typed value cell stores: empty is Null, a number row's text read as a number (Null when
    /// it is none).
    static ravel::Value numberOf(const QString& text);

    /// The 26 arguments of "AP_ObjEdit" for the condition id given.
    QVector<ravel::Value> objEditArgs(qint64 id) const;
    /// The condition rows a save writes: code, operator, first value, second value, in the save's order.
    QVector<QVector<ravel::Value>> condRows() const;
    /// Writes the condition; raises "Ошибка при сохранении" (or the server's error) on failure, the id
    /// then as it was.
    void save();
    /// The server round trips of the last save.
    int lastSaveTrips() const { return m_trips; }

private:
    void readHeader(ApRecordRead& obj);
    void readRows(ApRecordRead& rows);
    void readNames();
    QString nameOf(const QString& method, const ravel::Value& id) const;

    DataModule& m_session;
    qint64 m_id = -1;
    ApCondParams m_p;
    ApBusinessLists m_lists;
    int m_trips = 0;
};
