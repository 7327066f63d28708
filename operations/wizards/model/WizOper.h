#pragma once

#include "common/OperKinds.h"
#include "platform/data/Value.h"

class DataModule;
namespace ravel {
class ClientDataSet;
class ServerConnection;
} // namespace ravel

#include <QString>
#include <QStringList>
#include <QVector>

/// What a wizard sets in the header of an operation it generates; every other header value is fixed
/// (no accounts, distributions, documents or extra data, state 0, the user as creator, VAT included).
struct WizHeader {
    int OperVid = ravel::operkind::Ware;
    ravel::Value id_business;
    bool Correct = false;
    bool OperTypeIn = false;
    ravel::Value Id_CurrencyOper;
    ravel::Value PriceOper = 0.0;
    ravel::Value id_Repr;
    ravel::Value id_Acc;
    ravel::Value id_Acc_Ext;
    ravel::Value id_Warehouse;
    ravel::Value Id_CurrencyInv;
    QString OpComment;
    ravel::Value Id_CurrencySys;
    ravel::Value id_Warehouse_Ext;
    ravel::Value id_Manufact;
};

/// The server calls of a wizard's save, over the session's main connection. Each raises an error with the
/// caller's message when the server refuses; the server's own reason follows it, so that a stock shortfall
/// names the ware.
class WizOper {
public:
    explicit WizOper(DataModule& session) : m_session(session) {}

    /// Declares the fields of the "dsOperWare" lines a wizard keeps, and extra stored ones of its own (the
    /// user's entries, which calculated fields could not hold).
    static void declareLines(ravel::ClientDataSet& ds, const QStringList& own);

    /// The 76 arguments of "OP_OperAdd_v2" for a generated operation.
    QVector<ravel::Value> headerArgs(const WizHeader& h) const;
    /// Creates the header; an answer of 0 or less raises failText. Answers the new id.
    qint64 addHeader(const WizHeader& h, const QString& failText) const;
    /// "OP_OperWareAdd_BackToCA" (operation, ware, measure, amount, price, sum or Null, flag); -1 raises
    /// failText.
    void addLine(qint64 id_Oper, const ravel::Value& ware, const ravel::Value& measure, double amount,
                 double price, const ravel::Value& sum, bool flag, const QString& failText) const;
    /// "OP_OperSetCheckDate_v2" with the user; an answer other than 1 raises failText.
    void visa(qint64 id_Oper, const QString& failText) const;

    /// The average price and stock of a ware in a warehouse; a failed lookup raises "Ошибка при подсчете
    /// себестоимости".
    struct Cost {
        double price = 0;
        double amount = 0;
    };
    Cost costOf(const ravel::Value& ware, const ravel::Value& warehouse) const;
    /// The ware's own measure ("PL_WareMeasureGet"), in which costOf counts; Null when it has none.
    ravel::Value wareMeasure(const ravel::Value& ware) const;

private:
    ravel::ServerConnection& connection() const;

    DataModule& m_session;
};
