// The account card and the settlements of one account and one counterparty with 100,000 movements each,
// in a business of 200,000 operations: 100,000 payments of the bank account with the first counterparty
// (every fifth in dollars, every third incoming, every seventh with a comment), and 100,000 payments of the
// cash desk with the second counterparty, which neither card reads.
//
// BM_A2: "dsA2" for the bank over the whole history on a logged-in connection over loopback, end to end to
//   the decoded rows: request, the family's statements, the summary rows, every movement with its running
//   balance, the answer and its decoding.
// BM_A2Direct, its baseline: the same movements read straight from SQLite in this process by one
//   hand-written statement into vectors (moment, operation, kind, direction, currency, signed sum, its
//   business-currency value, the running balance of its currency as a window SUM, the objects, number,
//   names, texts and whether it has extra data: every column the card sends of a movement), the currencies'
//   short names, and each currency's movements in and out and its state at the end and the business
//   currency's (the summary rows), without the session, the rows' layout or the socket. Checked once per run:
//   every row the provider sends, every cell of it, is the floor's, or the program aborts.
// BM_B2 / BM_B2Direct: the same for "dsB2" of the first counterparty.
//
// Rows a provider hands the session are written into the frame as they come (no chunk of copied rows).
#include "bench/BenchSupport.h"
#include "bench/SeededServer.h"
#include "common/Names.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/Statement.h"
#include "tests/support/TestServer.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <array>
#include <cstdlib>
#include <map>
#include <vector>

using namespace ravel;

namespace {

constexpr int PerObject = 100000;
constexpr qint64 Bank = 2;
constexpr qint64 Cash = 1;
constexpr qint64 Counterparty = 1;

using Fixture = bench::SeededServer;

Fixture& fixture() {
    static Fixture f([](server::Database& db) {
        server::Statement op = db.prepare(
            "INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, OperTypeIn, DateCreate, Id_CurrencyOper, "
            "PriceOper_m4, RateOper, RateMain, id_Acc, id_Repr, id_ContrAgent, Koeff, OpComment) "
            "VALUES (?, 1, 2, ?, ?, ?, ?, ?, 1, ?, ?, ?, 0, ?)");
        const qint64 start = DateTime::fromDate(2020, 1, 1).ms;
        for (int i = 1; i <= 2 * PerObject; ++i) {
            const bool bank = i % 2 == 0;
            const bool dollars = i % 5 == 1;
            const qint64 ca = bank ? Counterparty : 2;
            bench::insertRow(op,
                             {Value(i), Value(i % 3 == 0), Value(start + qint64(i) * 60000),
                              Value(dollars ? 2 : 1), Value(qint64(10000) * (1 + i % 97)),
                              Value(dollars ? 91.0 : 1.0), Value(bank ? Bank : Cash), Value(ca), Value(ca),
                              i % 7 == 0 ? Value(QStringLiteral("Оплата по счету %1").arg(i)) : Value()});
        }
    });
    return f;
}

DataPacket card(const char* provider, const char* key, qint64 id) {
    Params p;
    setParam(p, QString::fromLatin1(key), Value(id));
    setParam(p, QStringLiteral("@DateFrom"), Value());
    setParam(p, QStringLiteral("@DateTo"), Value());
    setParam(p, QStringLiteral("@id_User"), Value(server::DemoSeed::AdminUserId));
    setParam(p, QStringLiteral("@id_Currency"), Value());
    setParam(p, QStringLiteral("@Det"), Value(false));
    return fixture().conn.openProvider(QString::fromLatin1(provider), p);
}

// The movements as a report reading SQLite itself would hold them.
struct Moves {
    std::vector<qint64> oper, moment, currency, summ, bsn, total, kind, in, acc, ca, reprId, wh, mn, reprEx;
    std::vector<QString> num, repr, src, payBasic, payAssignment, contract, comment;
    std::vector<quint8> extra;
    // The summary rows: per currency its movements in and out (unsigned) and its state at the end; the
    // business currency's state of every movement; the currencies' short names.
    std::map<qint64, std::array<qint64, 3>> states;
    qint64 bsnTotal = 0;
    qint64 baseCurrency = 0;
    std::map<qint64, QString> currencyNames;
    void clear() {
        for (auto* v : {&oper, &moment, &currency, &summ, &bsn, &total, &kind, &in, &acc, &ca, &reprId, &wh, &mn,
                        &reprEx})
            v->clear();
        for (auto* v : {&num, &repr, &src, &payBasic, &payAssignment, &contract, &comment})
            v->clear();
        extra.clear();
        states.clear();
        bsnTotal = 0;
        currencyNames.clear();
    }
};

// The account's own payments (every movement of the fixture's bank) or the counterparty's settlement
// payments, signed as their postings, with the running balance per currency.
void readDirect(server::Database& db, bool counterparty, Moves& out) {
    out.clear();
    // Every column the card sends of a movement: the figures, the objects, the number, the names and
    // texts, whether it has extra data.
    const char* const tail =
        ", o.OperVid, o.OperTypeIn, o.id_Acc, o.id_ContrAgent, o.id_Repr, o.id_Warehouse, o.id_Manufact, "
        "o.id_Repr_Ex, a1.Name, o.Imp_PayBasic, o.AccInv_PayAssignment, o.Contract, EXISTS (SELECT 1 FROM "
        "op_OperExtData e WHERE e.id_Oper = o.id_Oper) ";
    server::Statement st = db.prepare(QString::fromLatin1(
        counterparty ? "SELECT o.id_Oper, o.DateCreate, o.Id_CurrencyOper, x, y, SUM(x) OVER (PARTITION BY "
                       "o.Id_CurrencyOper ORDER BY o.DateCreate, o.id_Oper ROWS UNBOUNDED PRECEDING), "
                       "COALESCE(b.Num, '') || '-' || o.id_Oper, r.Name, o.OpComment%1 FROM (SELECT o.*, "
                       "(CASE WHEN OperTypeIn = 1 THEN -1 ELSE 1 END) * PriceOper_m4 AS x, "
                       "CAST(ROUND((CASE WHEN OperTypeIn = 1 THEN -1 ELSE 1 END) * (PriceOper_m4 / 10000.0 * "
                       "COALESCE(RateOper, 1) / COALESCE(NULLIF(RateMain, 0), 1)) * 10000) AS INTEGER) AS y "
                       "FROM op_Oper2 o WHERE id_ContrAgent = ?1 AND Deleted = 0 AND HidedOper = 0) o "
                       "JOIN Bsn_Business b ON b.id_business = o.id_business LEFT JOIN CA_Repr r ON "
                       "r.id_Repr = o.id_Repr LEFT JOIN Acc_Acc a1 ON a1.id_Acc = o.id_Acc "
                       "ORDER BY o.DateCreate, o.id_Oper"
                     : "SELECT o.id_Oper, o.DateCreate, o.Id_CurrencyOper, x, y, SUM(x) OVER (PARTITION BY "
                       "o.Id_CurrencyOper ORDER BY o.DateCreate, o.id_Oper ROWS UNBOUNDED PRECEDING), "
                       "COALESCE(b.Num, '') || '-' || o.id_Oper, r.Name, o.OpComment%1 FROM (SELECT o.*, "
                       "(CASE WHEN OperTypeIn = 1 THEN 1 ELSE -1 END) * PriceOper_m4 AS x, "
                       "CAST(ROUND((CASE WHEN OperTypeIn = 1 THEN 1 ELSE -1 END) * (PriceOper_m4 / 10000.0 * "
                       "COALESCE(RateOper, 1) / COALESCE(NULLIF(RateMain, 0), 1)) * 10000) AS INTEGER) AS y "
                       "FROM op_Oper2 o WHERE id_Acc = ?1 AND Deleted = 0 AND HidedOper = 0) o "
                       "JOIN Bsn_Business b ON b.id_business = o.id_business LEFT JOIN CA_Repr r ON "
                       "r.id_Repr = o.id_Repr LEFT JOIN Acc_Acc a1 ON a1.id_Acc = o.id_Acc "
                       "ORDER BY o.DateCreate, o.id_Oper")
                                          .arg(QLatin1String(tail)));
    st.bindAll({Value(counterparty ? Counterparty : Bank)});
    server::Statement names = db.prepare("SELECT Id_Currency, ShortName FROM Crn_Currency");
    while (names.step())
        out.currencyNames[names.columnInt(0)] = names.column(1).toString();
    out.baseCurrency = db.scalar("SELECT Id_Currency FROM Bsn_Business WHERE id_business = 1").toInt();
    while (st.step()) {
        out.oper.push_back(st.columnInt(0));
        out.moment.push_back(st.columnInt(1));
        out.currency.push_back(st.columnInt(2));
        out.summ.push_back(st.columnInt(3));
        out.bsn.push_back(st.columnInt(4));
        out.total.push_back(st.columnInt(5));
        out.num.push_back(st.column(6).toString());
        out.repr.push_back(st.column(7).toString());
        out.comment.push_back(st.column(8).toString());
        const auto id = [&st](int c) { return st.isNull(c) ? qint64(0) : st.columnInt(c); };
        out.kind.push_back(st.columnInt(9));
        out.in.push_back(st.columnInt(10));
        out.acc.push_back(id(11));
        out.ca.push_back(id(12));
        out.reprId.push_back(id(13));
        out.wh.push_back(id(14));
        out.mn.push_back(id(15));
        out.reprEx.push_back(id(16));
        out.src.push_back(st.column(17).toString());
        out.payBasic.push_back(st.column(18).toString());
        out.payAssignment.push_back(st.column(19).toString());
        out.contract.push_back(st.column(20).toString());
        out.extra.push_back(st.columnInt(21) != 0);
        std::array<qint64, 3>& state = out.states[out.currency.back()];
        (out.in.back() ? state[0] : state[1]) += std::llabs(out.summ.back());
        state[2] = out.total.back();
        out.bsnTotal += out.bsn.back();
    }
}

Value money(qint64 m4) {
    return Value(static_cast<double>(m4) / 10000.0);
}

Value idOrNull(qint64 id) {
    return id ? Value(id) : Value();
}

// Every row the provider sends, every cell of it, as the floor's reading makes it: the business currency's
// state, one row per currency, then the movements with their running balances. A floor that reads other
// rows or figures than the provider proves nothing.
void mustMatch(const DataPacket& d, const Moves& m, const char* what) {
    std::vector<Row> want;
    const auto row = [&] {
        want.emplace_back(d.fields.size());
        Row& r = want.back();
        r[d.fieldIndex(QStringLiteral("TmpID"))] = Value(qint64(want.size()));
        return [&r, &d](const char* field, const Value& v) {
            const int i = d.fieldIndex(QString::fromLatin1(field));
            bench::mustHold(i >= 0, "the provider no longer sends a column the floor makes");
            r[i] = v;
        };
    };
    const auto curName = [&m](qint64 cur) {
        const auto it = m.currencyNames.find(cur);
        return Value(it == m.currencyNames.end() ? QString() : it->second);
    };
    {
        const auto set = row();
        set("IsRes", true);
        set("NNN", qint64(-200));
        set("CurrencyShortName", curName(m.baseCurrency));
        set("S1", Currency{0});
        set("S2", Currency{m.bsnTotal});
    }
    for (const auto& [cur, st] : m.states) {
        const auto set = row();
        set("IsRes", true);
        set("NNN", qint64(-100));
        set("Id_Currency_Offer", cur);
        set("CurrencyShortName", curName(cur));
        set("S1", Currency{0});
        set("S2", Currency{st[2]});
        set("SumIN", Currency{st[0]});
        set("SumOUT", Currency{st[1]});
    }
    for (size_t i = 0; i < m.oper.size(); ++i) {
        bench::mustHold(!m.extra[i], "the floor makes no extra values' columns");
        const auto set = row();
        set("IsRes", false);
        set("TotalRez", money(m.total[i]));
        set("id_Oper", m.oper[i]);
        set("OperTypeIn", m.in[i] != 0);
        set("OperVid", m.kind[i]);
        set("id_Repr", idOrNull(m.reprId[i]));
        set("id_ContrAgent", idOrNull(m.ca[i]));
        set("DateCreate", DateTime{m.moment[i]});
        set("CurrencyShortName", curName(m.currency[i]));
        set("OperSummSysCur", money(m.bsn[i]));
        set("OperSum_Offer", money(m.summ[i]));
        set("OperSum_OfferABS", money(std::llabs(m.summ[i])));
        set("Id_Currency_Offer", m.currency[i]);
        set("OperNum", m.num[i]);
        set("isGrpOper", false);
        set("is_Mirr", false);
        set("NNN", qint64(i));
        set("id_Acc", idOrNull(m.acc[i]));
        set("id_Warehouse", idOrNull(m.wh[i]));
        set("id_Manufact", idOrNull(m.mn[i]));
        set("id_Repr_Ex", idOrNull(m.reprEx[i]));
        set("ReprName", m.repr[i]);
        set("SrcName", m.src[i]);
        set("Imp_PayBasic", m.payBasic[i]);
        set("AccInv_PayAssignment", m.payAssignment[i]);
        set("Contract", m.contract[i]);
        set("OpComment", m.comment[i]);
    }
    // Cells compared by their texts: a Null text and an empty one show alike.
    const qsizetype rows = std::max<qsizetype>(d.rows.size(), qsizetype(want.size()));
    for (qsizetype r = 0; r < rows; ++r)
        for (int c = 0; c < d.fields.size(); ++c) {
            const QString sent = r < d.rows.size() ? d.rows.value(r, c).toString() : QStringLiteral("(none)");
            const QString made =
                r < qsizetype(want.size()) ? want[size_t(r)][c].toString() : QStringLiteral("(none)");
            if (sent != made) {
                std::fprintf(stderr, "%s: row %lld of %lld, %s: the provider sends %s, the floor %s\n", what,
                             static_cast<long long>(r + 1), static_cast<long long>(rows),
                             qPrintable(d.fields[c].name), qPrintable(sent), qPrintable(made));
                std::abort();
            }
        }
    bench::mustHold(m.oper.size() == size_t(PerObject), "the floor reads another number of movements");
}

void BM_A2(benchmark::State& state) {
    fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(card("dsA2", "@id_Acc", Bank).rows.size());
}

void BM_A2Direct(benchmark::State& state) {
    server::Database db;
    db.open(fixture().server.dbPath());
    Moves m;
    readDirect(db, false, m);
    mustMatch(card("dsA2", "@id_Acc", Bank), m, "dsA2");
    for (auto _ : state) {
        readDirect(db, false, m);
        benchmark::DoNotOptimize(m.total.back());
    }
}

void BM_B2(benchmark::State& state) {
    fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(card("dsB2", "@id_ContrAgent", Counterparty).rows.size());
}

void BM_B2Direct(benchmark::State& state) {
    server::Database db;
    db.open(fixture().server.dbPath());
    Moves m;
    readDirect(db, true, m);
    mustMatch(card("dsB2", "@id_ContrAgent", Counterparty), m, "dsB2");
    for (auto _ : state) {
        readDirect(db, true, m);
        benchmark::DoNotOptimize(m.total.back());
    }
}

} // namespace

BENCHMARK(BM_A2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_A2Direct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_B2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_B2Direct)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv);
}
