#pragma once

#include "common/VisaVerdict.h"
#include "platform/data/Value.h"

#include <QHash>
#include <QPair>
#include <QString>

namespace ravel::server {

class Database;
class Session;
class Statement;

/// The checks an operation's editor makes before its automatic visa, judged on the stored operation so a
/// batch need not open an editor per operation. Each check is the editor's own rule, in the editor's order;
/// what the editor would ask the user about, or judge from its controls alone, is left to the editor
/// (visaverdict::NeedsEditor). One instance serves one batch: the stock of a ware at a warehouse and the
/// money of an account are read once, since a visa changes neither.
class VisaCheckRule {
public:
    /// What the checks read of an operation: the columns of select(), from its first column on.
    struct Facts {
        qint64 id = 0;
        qint64 business = 0;
        int kind = 0;
        bool typeIn = false;
        bool visaed = false;
        bool hasRepr = false;
        bool hasReprEx = false;
        bool counterpartyNull = true;  // the counterparty's name
        bool counterpartyEmpty = true; // the same, or blank
        bool ownEmpty = true;          // the own side's name (account, warehouse or manufacture)
        bool otherEmpty = true;        // the other side's name
        bool otherNull = true;
        Value currency;
        Value sysCurrency;
        Value price; // ten-thousandths
        Value sysSum;
        int koeff = 0;
        Value acc, accExt, warehouse, warehouseExt;
        qint64 lines = 0;
        qint64 linesWithoutPrice = 0;
        qint64 linesWithoutMeasure = 0;
        qint64 linesWithoutSysSum = 0;
        double linesSum = 0; // ten-thousandths
    };
    /// The first line whose ware the warehouse lacks, as the ware editor tells it.
    struct Shortage {
        QString ware;
        QString measure;
        double available = 0;
        double required = 0;
    };

    explicit VisaCheckRule(Session& s);

    /// The columns Facts reads, over op_Oper2 as o joined by joins().
    static QString columns();
    /// The joins columns() needs; lineTotals is the derived table of the lines' figures by id_Oper (see
    /// lineTotals()).
    static QString joins();
    /// The lines' figures of the operations listed in idTable (a caller's constant), grouped by operation.
    static QString lineTotals(const QString& idTable);
    static Facts read(const Statement& st, int first);

    /// The editor's verdict on an operation the server itself lets be visaed (seen, live, day open, visa
    /// right held): Visaed when its editor would visa it without a word.
    visaverdict::Code judge(const Facts& o, Shortage* shortage);

private:
    bool holdsAnywhere(int func);
    bool operHasCounterparty(const Facts& o) const;
    visaverdict::Code judgeWare(const Facts& o, Shortage* shortage);
    visaverdict::Code judgeFinance(const Facts& o);
    visaverdict::Code judgeOffset(const Facts& o) const;
    bool stockShort(const Facts& o, Shortage* shortage);
    bool overBalance(const Facts& o);
    double stockOf(qint64 goods, qint64 warehouse, qint64 business);
    bool usable(qint64 goodsBusiness, qint64 warehouse);

    Session& m_s;
    QHash<int, bool> m_anywhere;
    QHash<QPair<qint64, qint64>, double> m_stock;   // (goods, warehouse) in base units
    QHash<QPair<qint64, qint64>, double> m_balance; // (account, currency) in ten-thousandths
    QHash<qint64, bool> m_seen;                     // business
    QHash<qint64, qint64> m_warehouseBusiness;      // warehouse -> business, 0 when not usable
};

} // namespace ravel::server
