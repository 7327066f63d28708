#pragma once

#include "platform/data/Value.h"

#include <QtGlobal>
#include <functional>

namespace ravel::server {

class Database;

/// What the balance classes a posting by: its operation's kind, nature, direction and own objects (0: none).
struct BalOper {
    qint64 id = 0;
    qint64 date = 0;
    int vid = 0;
    int koeff = 0;   // Null counts 0
    int typeIn = -1; // 1 incoming, 0 outgoing, -1 Null
    qint64 acc = 0;
    qint64 accExt = 0;
    qint64 wh = 0;
    qint64 mn = 0;
    qint64 whExt = 0;
    qint64 mnExt = 0;
    qint64 ca = 0;
};

/// One row of v_PostBal: an object an operation line moves.
struct BalPosting {
    char kind = 0; // 'A' account, 'C' counterparty, 'W' warehouse, 'M' manufacture
    qint64 obj = 0;
    qint64 goods = 0;    // a place's ware; 0 for money
    qint64 currency = 0; // money's currency; 0 for a place (or none)
    qint64 summ_m4 = 0;  // in that currency
    qint64 bsn_m4 = 0;   // in the business currency
};

/// The postings of a business, the rows of v_PostBal (docs/SERVER_MODEL.md §2.2) computed from one streamed
/// SELECT of the stored operations and lines with the view's branches, signs and rounding, so that the
/// balance and the closing sum them in one pass without grouping in SQL. tests/server/tst_balancebsn holds
/// them equal to the view.
class BalancePostings {
public:
    using Visit = std::function<void(const BalOper&, const BalPosting&)>;

    /// Every posting of the business's operations dated up to `at` (Null: all).
    static void scan(Database& db, qint64 business, const Value& at, const Visit& visit);

    /// The result article a posting of the period counts in (BalanceSheet::articleSql in C++).
    static int article(const BalOper& o);
    /// The object the result article's row stands for, 0 for none (BalanceSheet::resultObjectSql).
    static qint64 resultObject(const BalOper& o, const BalPosting& p);
    /// The manufacture a warehouse's receipt from production came from, else 0
    /// (BalanceSheet::fromProductionSql).
    static qint64 fromProduction(const BalOper& o, const BalPosting& p);
};

} // namespace ravel::server
