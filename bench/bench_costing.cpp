// A production order of 1,000 raw-material lines and 100 time lines, opened, costed and saved the way its
// window does, each beside its floor.
//
// BM_OrderOpen: the order model's load on loopback against an in-process server: the record's, the time
//   and the material lines' reads sent ahead, then the costing setup (markup, manufactures, lines and hour
//   prices) as one batch, the three answers read and decoded, the lines' calculated fields computed, the
//   fact model filled from the record.
// BM_OrderOpenFloor, its baseline: the costing setup's statements (the user's sight of the costing
//   business, which each of the setup's calls asks, once; the markup's tariff; each section's manufactures,
//   each code once, and its line with the hour price) and the three providers' own statements (the
//   record's, the time lines', the order's number and the material lines' with the fact lines they compute;
//   each holds its own sight check) run straight in SQLite on a connection of this process, the lists into
//   reserved typed columns, texts pooled as the dataset pools them, then the figures the lines show (the
//   datasets' calculated fields) by the model's rules from those columns; no session, encoding or socket.
//   Checked once per run: its record, lists and figures are the model's after its open, cell by cell, and
//   its setup the model's, or the program aborts.
// BM_OrderSave: every material line's plan changed (outside the timing), then the model's save: the record
//   and the changed lists (the material lines; no time line changed) as one request (begin, the record, the
//   lines, commit), in one server transaction.
// BM_OrderSaveFloor, its baseline: the lines' parent checked once as the server checks it (the order there,
//   of the costing business, its fact not visaed), then the same 1,000 material rows updated straight in
//   SQLite in one transaction (the order's record is unchanged and its save writes none of it), each only
//   while it is under its order and holds the value read (the stale-row check the save makes in its
//   UPDATE); the keys and amounts are held from the run's own read, as the client holds them, not read again
//   per save; no time line, as the save sends none. Its commits leave the log's checkpoint to a thread, as
//   the server's do. Checked once per run, from the same stored lines of an order saved before: it leaves
//   the lines' amounts and the order's version as the model's save leaves them, or the program aborts.
// BM_OrderOpenPaired, BM_OrderSavePaired: the open (the save) and its floor by turns in one loop, 60 pairs,
//   each side timed apart: code_ms and floor_ms per iteration, ratio their ratio, pair_median the median of
//   the pairs' ratios. The host's load moves both sides of a pair alike and a pair slowed on one side moves
//   the median little, so both hold on a busy host where the two benchmarks run apart swing by 2x.
// BM_Costing/N: the fact and the preliminary costing of the model alone over N in-memory lines: linear in N.
// Targets: open and save within 2x of their floors; the costing linear in the lines.
//
// Figures: cpu_ms is processor time per iteration, the server's threads too (of the save's, client_ms the
// client thread's); a side is compared only with its floor in the same run. Beside its floor's statements
// the open keeps the transport (socket, TLS, hand-offs between threads) and the dataset, and the save the
// shared packet path (the client's delta, encoding and merge, the server's decoding and rows), not
// costing's own work.
#include "bench/BenchSupport.h"
#include "common/Names.h"
#include "costing/orders/model/CostCalc.h"
#include "costing/orders/model/CostHours.h"
#include "costing/orders/model/CostLines.h"
#include "costing/orders/model/InvOrderModel.h"
#include "costing/orders/model/TInvObj.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/Statement.h"
#include "server/main/costing/InvFamily.h"
#include "server/main/costing/InvLines.h"
#include "tests/support/TestServer.h"

#include <algorithm>
#include <benchmark/benchmark.h>

using namespace ravel;

namespace {

constexpr int RawLines = 1000;
constexpr int TimeLines = 100;

struct CostingFixture {
    CostingFixture() {
        server::Database db;
        db.open(server.dbPath());
        server::DemoSeed::seedCosting(db);
        db.exec("BEGIN IMMEDIATE");
        db.execute(
            "INSERT INTO Inv_Project (id_business, PrjNum, PrjDate, Name, Amount1) VALUES (24, 90001, ?, "
            "'Заказ', 1000)",
            {DateTime::fromDate(2024, 5, 2).ms});
        order = db.lastInsertId();
        const QVector<Row> wares =
            db.query("SELECT id_Goods, id_Measure FROM PL_Goods WHERE id_business = 24");
        const QVector<Row> sections = db.query("SELECT id_Manufact FROM Inv_MN ORDER BY Code");
        server::Statement w =
            db.prepare("INSERT INTO Inv_Ware (id_Project, id_Goods, id_Measure, id_Manufact, "
                       "AmountPlan, PricePlan_m4) VALUES (?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < RawLines; ++i) {
            const Row& ware = wares[i % wares.size()];
            bench::insertRow(w, {order, ware[0], ware[1], sections[i % sections.size()][0], 1.0 + i % 13,
                                 qint64(10000 * (5 + i % 17))});
        }
        const QVector<Row> kinds = db.query("SELECT id_TimeDict, id_Lines, ExtID FROM Inv_TimeDict");
        server::Statement t =
            db.prepare("INSERT INTO Inv_TimeItem (id_Project, id_TimeDict, id_Lines, ExtID, "
                       "ValPlan, Val) VALUES (?, ?, ?, ?, ?, ?)");
        const qint64 epoch = DateTime::fromOle(0).ms;
        for (int i = 0; i < TimeLines; ++i) {
            const Row& kind = kinds[i % kinds.size()];
            bench::insertRow(t, {order, i < kinds.size() ? kind[0] : Value(), kind[1], kind[2],
                                 epoch + 3600000 * (1 + i % 5), epoch + 1800000 * (1 + i % 7)});
        }
        db.exec("COMMIT");
        bench::logIn(server, conn);
    }

    test::TestServer server;
    SocketConnection conn{names::MainObject};
    qint64 order = 0;
};

CostingFixture& fixture() {
    static CostingFixture f;
    return f;
}

void BM_OrderOpen(benchmark::State& state) {
    CostingFixture& f = fixture();
    const bench::Clock clock;
    for (auto _ : state) {
        InvOrderModel m(f.conn);
        m.load(f.order, false);
        if (m.wares().recordCount() != RawLines || m.times().recordCount() != TimeLines + 0)
            bench::fail("rows missing");
    }
    state.SetItemsProcessed(state.iterations() * (RawLines + TimeLines));
    state.counters["cpu_ms"] = clock.cpuPer(state) * 1000.0;
}

// What the window's lines show beside their stored cells (the datasets' calculated fields), worked out by
// the model's own rules from the floor's columns.
struct TimeFigures {
    CostNum plan;
    CostNum fact;
    QString planShown;
    QString shown;
    CostNum summPlan;
    CostNum summFact;
    CostNum rest;
    CostNum restCost;
};

CostNum hoursOf(const std::optional<double>& ms) {
    return ms ? costhours::hoursOf(Value(DateTime{static_cast<qint64>(*ms)})) : CostNum();
}

// A field's place by its exact name; -1 when missing.
int fieldAt(const QVector<FieldDef>& fields, const char* name) {
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name == QLatin1String(name))
            return i;
    return -1;
}

std::vector<TimeFigures> timeFigures(const bench::PlainTable& t, const QVector<FieldDef>& fields) {
    const auto at = [&](const char* name) { return fieldAt(fields, name); };
    const auto plans = t.numbers(at("ValPlan"));
    const auto facts = t.numbers(at("Val"));
    const auto prices = t.numbers(at("TimePricePlan"));
    std::vector<TimeFigures> out(plans.size());
    for (size_t r = 0; r < out.size(); ++r) {
        using namespace costnum;
        TimeFigures& f = out[r];
        f.plan = hoursOf(plans[r]);
        f.fact = hoursOf(facts[r]);
        const CostNum price = prices[r];
        f.planShown = costhours::durationText(f.plan);
        f.shown = costhours::durationText(f.fact);
        f.summPlan = mul(f.plan, price);
        f.summFact = mul(f.fact, price);
        f.rest = f.plan && f.fact ? CostNum(*f.plan - *f.fact) : CostNum();
        f.restCost = price ? CostNum(*price * (F(f.plan) - F(f.fact))) : CostNum();
    }
    return out;
}

std::vector<RawLineFigures> wareFigures(const bench::PlainTable& t, const QVector<FieldDef>& fields) {
    const auto at = [&](const char* name) { return fieldAt(fields, name); };
    const auto semi = t.numbers(at("PLLid_Goods"));
    const auto amountPlan = t.numbers(at("AmountPlan"));
    const auto pricePlan = t.numbers(at("PricePlan"));
    const auto amount = t.numbers(at("Amount"));
    const auto summ = t.numbers(at("Summ"));
    std::vector<RawLineFigures> out(semi.size());
    for (size_t r = 0; r < out.size(); ++r)
        out[r] = rawLineFigures({0, semi[r].has_value(), amountPlan[r], pricePlan[r], amount[r], summ[r]});
    return out;
}

// The floor's open: the costing setup's statements, the three providers' statements into plain tables,
// the lines' figures.
struct OpenFloor {
    explicit OpenFloor(const QString& dbPath) { db.open(dbPath); }

    struct Result {
        bool sees = false;
        double markup = TInvObj::DefaultMarkup;
        QStringList sections; // each section's manufactures, line and hour price
        std::optional<bench::PlainTable> order;
        std::optional<bench::PlainTable> times;
        std::optional<bench::PlainTable> wares;
        std::vector<TimeFigures> timeFigures;
        std::vector<RawLineFigures> wareFigures;
        qsizetype rows() const {
            return sees ? order->rowCount() + times->rowCount() + wares->rowCount() : 0;
        }
    };

    Result run(qint64 order) {
        Result out;
        // The costing models' setup as the open asks it: the user's sight of the costing business (its
        // calls each ask it; once here), the markup, each section's manufactures and its line with the hour
        // price.
        out.sees = db.scalar(sees, {user, names::id::CostingBusiness}).toInt() == 1;
        if (const Value m = db.scalar(tariff, {names::id::CostingBusiness, costing::MarkupTariff});
            !m.isNull())
            out.markup = m.toDouble();
        std::vector<std::pair<int, qint64>> asked; // each manufacture code once, as the model asks
        const auto manufactureOf = [&](int code) {
            for (const auto& [c, id] : asked)
                if (c == code)
                    return id;
            asked.push_back({code, db.scalar(manufacture, {code}).toInt()});
            return asked.back().second;
        };
        for (int i = 0; i < TInvObj::SectionCount; ++i) {
            QString section;
            for (const int code : costing::ManufactureCodes[i])
                section += QString::number(code != 0 ? manufactureOf(code) : 0) + u'|';
            const QVector<Row> line = db.query(sectionLine, {i + 1, costing::LineVariant});
            if (!line.isEmpty())
                section +=
                    line[0][0].toString() + u'|' + QString::number(costnum::F(costnum::of(line[0][1])));
            out.sections << section;
        }
        server::Statement r = db.prepare(record.sql);
        r.bind(":id_Project", Value(order));
        r.bind(":session_user", user);
        out.order.emplace(bench::readPlain(r, record.fields, 1, record.version));
        server::Statement t = db.prepare(times.sql);
        t.bind(":id_Project", Value(order));
        t.bind(":session_user", user);
        out.times.emplace(bench::readPlain(t, times.fields, TimeLines));
        // The number the fact lines are found by, then the lines with their fact.
        const Value number = db.scalar(
            QStringLiteral("SELECT PrjNum FROM Inv_Project WHERE id_Project = ? AND id_business = ?"),
            {order, names::id::CostingBusiness});
        server::Statement w = db.prepare(wares.sql);
        w.bindAll({Value(QString::number(number.toInt())), user, Value(order)});
        out.wares.emplace(bench::readPlain(w, wares.fields, RawLines));
        out.timeFigures = timeFigures(*out.times, times.fields);
        out.wareFigures = wareFigures(*out.wares, wares.fields);
        return out;
    }

    server::Database db;
    const server::InvLines::Read record = server::InvFamily::orderRead();
    const server::InvLines::Read times = server::InvLines::timeRead();
    const server::InvLines::Read wares = server::InvLines::materialRead();
    const Value user{server::DemoSeed::AdminUserId};
    const QString sees = QStringLiteral("SELECT 1 FROM v_UserBsn WHERE id_User = ? AND id_business = ?");
    const QString tariff = server::InvFamily::tariffSql();
    const QString manufacture = server::InvFamily::manufactureSql();
    const QString sectionLine = server::InvFamily::sectionLineSql();
};

// The rows of a dataset by the fields named, each as one text of its cells as rowsOf writes them.
QStringList datasetRows(const ClientDataSet& ds, const QStringList& fields) {
    QStringList out;
    for (int r = 0; r < ds.visibleRowCount(); ++r) {
        QString line;
        for (const QString& f : fields) {
            const Value v = ds.valueAt(r, ds.fieldIndex(f));
            line += v.isNull() ? QStringLiteral("<null>") : v.toString();
            line += u'|';
        }
        out << line;
    }
    return out;
}

QStringList namesOf(const QVector<FieldDef>& fields) {
    QStringList out;
    for (const FieldDef& f : fields)
        out << f.name;
    return out;
}

QString cellsText(std::initializer_list<Value> cells) {
    QString line;
    for (const Value& v : cells) {
        line += v.isNull() ? QStringLiteral("<null>") : v.toString();
        line += u'|';
    }
    return line;
}

// Once per run: the floor reads what the model holds after its open, cell by cell (the record, both lists
// and the figures of their calculated fields), and the same costing setup.
void checkOpenFloor(CostingFixture& f, OpenFloor& floor) {
    InvOrderModel m(f.conn);
    m.load(f.order, false);
    const OpenFloor::Result r = floor.run(f.order);
    bench::mustMatch("the order's record", r.order->rowTexts(),
                     datasetRows(m.order(), namesOf(floor.record.fields)));
    bench::mustMatch("the time lines", r.times->rowTexts(),
                     datasetRows(m.times(), namesOf(floor.times.fields)));
    bench::mustMatch("the material lines", r.wares->rowTexts(),
                     datasetRows(m.wares(), namesOf(floor.wares.fields)));
    QStringList times;
    for (const TimeFigures& t : r.timeFigures)
        times << cellsText({costnum::value(t.plan), costnum::value(t.fact), Value(t.planShown),
                            Value(t.shown), costnum::value(t.summPlan), costnum::value(t.summFact),
                            costnum::value(t.rest), costnum::value(t.restCost)});
    bench::mustMatch("the time lines' figures", times,
                     datasetRows(m.times(), {"ValPlan2", "Val2", "ValPlanShown", "ValShown", "SummPlan",
                                             "SummF", "rrr", "rrrPPP"}));
    QStringList wares;
    for (const RawLineFigures& w : r.wareFigures)
        wares << cellsText({Value(w.fpp), Value(w.summOper2), Value(w.delta), Value(w.priceAvg),
                            costnum::value(w.pppPrice), costnum::value(w.pppPricePlan),
                            costnum::value(w.kAmountPlan), costnum::value(w.kAmount)});
    bench::mustMatch("the material lines' figures", wares,
                     datasetRows(m.wares(), {"FPP", "SummOper2", "Delta", "PriceAvg", "PPPPrice",
                                             "PPPPricePlan", "K_AmountPlan", "K_Amount"}));
    QStringList setup{QString::number(m.fact().markup)};
    for (const TLineObj& s : m.fact().sections)
        setup << QString::number(s.mnId) + u'|' + QString::number(s.mnId2) + u'|' +
                     QString::number(s.lineId) + u'|' + QString::number(costnum::F(s.hourPrice));
    bench::mustMatch("the costing setup", QStringList{QString::number(r.markup)} + r.sections, setup);
}

void BM_OrderOpenFloor(benchmark::State& state) {
    CostingFixture& f = fixture();
    OpenFloor floor(f.server.dbPath());
    checkOpenFloor(f, floor);
    const bench::Clock clock;
    for (auto _ : state)
        if (floor.run(f.order).rows() != 1 + TimeLines + RawLines)
            bench::fail("rows missing");
    state.SetItemsProcessed(state.iterations() * (RawLines + TimeLines));
    state.counters["cpu_ms"] = clock.cpuPer(state) * 1000.0;
}

// A paired benchmark's counters: each side's processor time per iteration, their ratio (over the
// repetitions, the ratio of the medians), and the median of the pairs' ratios (a pair the host slowed on one
// side only moves it little).
void pairCounters(benchmark::State& state, double code, double base, std::vector<double>& ratios) {
    const auto n = static_cast<double>(state.iterations());
    state.counters["code_ms"] = code * 1000.0 / n;
    state.counters["floor_ms"] = base * 1000.0 / n;
    bench::pairedRatio(state, "ratio", code, base);
    if (ratios.empty())
        return;
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    state.counters["pair_median"] = ratios[ratios.size() / 2];
}

// The open and its floor by turns in one loop, each timed apart: the host's load, which moves both from
// run to run, weighs on both alike, so their ratio holds better than that of two benchmarks run apart.
void BM_OrderOpenPaired(benchmark::State& state) {
    CostingFixture& f = fixture();
    OpenFloor floor(f.server.dbPath());
    std::vector<double> ratios;
    double code = 0;
    double base = 0;
    for (auto _ : state) {
        const bool floorFirst = ratios.size() % 2 == 0;
        double pair[2] = {0, 0}; // the code's, the floor's
        for (int side = 0; side < 2; ++side) {
            const double start = bench::Clock::processSeconds();
            if ((side == 0) == floorFirst) {
                if (floor.run(f.order).rows() != 1 + TimeLines + RawLines)
                    bench::fail("rows missing");
                pair[1] = bench::Clock::processSeconds() - start;
            } else {
                InvOrderModel m(f.conn);
                m.load(f.order, false);
                if (m.wares().recordCount() != RawLines)
                    bench::fail("rows missing");
                pair[0] = bench::Clock::processSeconds() - start;
            }
        }
        code += pair[0];
        base += pair[1];
        ratios.push_back(pair[1] > 0 ? pair[0] / pair[1] : 0);
    }
    pairCounters(state, code, base, ratios);
}

// The model edited as its window would: every material line's plan amount set (outside the timing).
void editPlans(InvOrderModel& m, double amount) {
    for (m.wares().first(); !m.wares().eof(); m.wares().next()) {
        m.wares().edit();
        m.wares().fieldByName(QStringLiteral("AmountPlan"))->setValue(Value(amount));
        m.wares().post();
    }
}

void BM_OrderSave(benchmark::State& state) {
    CostingFixture& f = fixture();
    int round = 0;
    double cpu = 0;
    double client = 0;
    for (auto _ : state) {
        state.PauseTiming();
        InvOrderModel m(f.conn);
        m.load(f.order, false);
        ++round;
        editPlans(m, double(round % 9 + 1));
        state.ResumeTiming();
        const double cpuStart = bench::Clock::processSeconds();
        const double clientStart = bench::Clock::threadSeconds();
        if (!m.save(false, false))
            bench::fail("not saved");
        client += bench::Clock::threadSeconds() - clientStart;
        cpu += bench::Clock::processSeconds() - cpuStart;
    }
    state.SetItemsProcessed(state.iterations() * (RawLines + TimeLines));
    state.counters["cpu_ms"] = cpu * 1000.0 / static_cast<double>(state.iterations());
    state.counters["client_ms"] = client * 1000.0 / static_cast<double>(state.iterations());
}

// A material line as the floor holds it between saves: its key and its plan amount as stored, as the
// client holds them from its read.
struct FloorLine {
    Value id;
    double amount = 0;
};

std::vector<FloorLine> floorLines(server::Database& db, qint64 order) {
    std::vector<FloorLine> out;
    for (const Row& r :
         db.query("SELECT id_Inv_Ware, AmountPlan FROM Inv_Ware WHERE id_Project = ?", {order}))
        out.push_back({r[0], r[1].toDouble()});
    return out;
}

// The floor's save: the lines' parent checked once as the server checks it (the order there, of the
// costing business, its fact not visaed), then the plan amounts of the order's lines, each row still
// under its order and still holding the value read, as the save checks (the order's own record is
// unchanged, so the save sends none of it); false when a row changed.
bool saveFloor(server::Database& db, qint64 order, std::vector<FloorLine>& lines, double amount) {
    db.exec("BEGIN IMMEDIATE");
    const QVector<Row> parent =
        db.query("SELECT CheckDateFact FROM Inv_Project WHERE id_Project = ? AND id_business = ?",
                 {order, names::id::CostingBusiness});
    bool same = parent.size() == 1 && parent[0][0].isNull();
    server::Statement w = db.prepare("UPDATE Inv_Ware SET AmountPlan = ? WHERE id_Inv_Ware = ? AND "
                                     "id_Project = ? AND AmountPlan IS ?");
    const Value now(amount);
    const Value parentKey(order);
    for (FloorLine& l : lines) {
        w.bindAll({now, l.id, parentKey, Value(l.amount)});
        same = w.exec() == 1 && same;
        l.amount = amount;
    }
    db.exec("COMMIT");
    return same;
}

// What a save of the plan amounts leaves: the lines' amounts, and how far the order's version moved.
QStringList savedOrder(server::Database& db, qint64 order, qint64 verBefore) {
    return bench::rowsOf(db, "SELECT id_Inv_Ware, AmountPlan FROM Inv_Ware WHERE id_Project = ? ORDER BY 1",
                         {order}) +
           bench::rowsOf(db, "SELECT ver - ? FROM Inv_Project WHERE id_Project = ?", {verBefore, order});
}

// Once per run: from the same stored lines (every plan amount 1) of an order saved before, the floor's save
// leaves what the model's leaves (amounts of 3 on every line, the order's version where it was).
void checkSaveFloor(CostingFixture& f, server::Database& db) {
    const auto ver = [&] {
        return db.scalar("SELECT ver FROM Inv_Project WHERE id_Project = ?", {f.order}).toInt();
    };
    const auto reset = [&] {
        db.execute("UPDATE Inv_Ware SET AmountPlan = 1 WHERE id_Project = ?", {f.order});
    };
    {
        // The order's first save writes the figures it computes into its record; the saves measured are
        // of an order saved before.
        InvOrderModel first(f.conn);
        first.load(f.order, false);
        first.save(false, false);
    }
    reset();
    InvOrderModel m(f.conn);
    m.load(f.order, false);
    editPlans(m, 3.0);
    qint64 before = ver();
    m.save(false, false);
    const QStringList code = savedOrder(db, f.order, before);
    reset();
    std::vector<FloorLine> lines = floorLines(db, f.order);
    before = ver();
    saveFloor(db, f.order, lines, 3.0);
    bench::mustMatch("the order's save", savedOrder(db, f.order, before), code);
}

void BM_OrderSaveFloor(benchmark::State& state) {
    CostingFixture& f = fixture();
    server::Database db;
    db.open(f.server.dbPath());
    bench::AsideCheckpoints aside(db);
    checkSaveFloor(f, db);
    std::vector<FloorLine> lines = floorLines(db, f.order);
    int round = 0;
    const bench::Clock clock;
    for (auto _ : state)
        if (!saveFloor(db, f.order, lines, double(++round % 9 + 1)))
            bench::fail("row changed");
    state.SetItemsProcessed(state.iterations() * (RawLines + TimeLines));
    state.counters["cpu_ms"] = clock.cpuPer(state) * 1000.0;
}

// The save and its floor by turns in one loop, each timed apart (see BM_OrderOpenPaired): the model
// writes amounts of 1 to 4 over the floor's last, the floor 5 to 8 over the model's.
void BM_OrderSavePaired(benchmark::State& state) {
    CostingFixture& f = fixture();
    server::Database db;
    db.open(f.server.dbPath());
    bench::AsideCheckpoints aside(db);
    std::vector<FloorLine> lines = floorLines(db, f.order);
    int round = 0;
    std::vector<double> ratios;
    double code = 0;
    double client = 0;
    double base = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        const double mine = 1 + round % 4;
        InvOrderModel m(f.conn);
        m.load(f.order, false);
        editPlans(m, mine);
        state.ResumeTiming();
        double start = bench::Clock::processSeconds();
        const double clientStart = bench::Clock::threadSeconds();
        if (!m.save(false, false))
            bench::fail("not saved");
        client += bench::Clock::threadSeconds() - clientStart;
        const double codeTime = bench::Clock::processSeconds() - start;
        code += codeTime;
        state.PauseTiming();
        for (FloorLine& l : lines)
            l.amount = mine; // as the model stored them, which the floor's client would know
        state.ResumeTiming();
        start = bench::Clock::processSeconds();
        if (!saveFloor(db, f.order, lines, 5 + round % 4))
            bench::fail("row changed");
        const double floorTime = bench::Clock::processSeconds() - start;
        base += floorTime;
        ratios.push_back(floorTime > 0 ? codeTime / floorTime : 0);
    }
    state.counters["client_ms"] = client * 1000.0 / static_cast<double>(state.iterations());
    pairCounters(state, code, base, ratios);
}

void BM_Costing(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    QVector<CostTimeLine> times;
    QVector<CostRawLine> raws;
    QVector<CostOperRow> opers;
    for (int i = 0; i < n / 10; ++i)
        times.append({100 + i % 4, i % 3, 1.0 + i % 5, 0.5 + i % 7});
    for (int i = 0; i < n; ++i)
        raws.append({31 + i % 4, i % 50 == 0, 1.0 + i % 13, 5.0 + i % 17, 1.0 + i % 11, 10.0 + i % 19});
    opers = {{11, 32, 1000, QStringLiteral("Пленка с печатью")},
             {-1, 0, 940, QStringLiteral("Готовая продукция")}};
    const std::array<SectionLine, 4> lines{SectionLine{100.0, 300.0}, SectionLine{101.0, 1200.0},
                                           SectionLine{102.0, 800.0}, SectionLine{103.0, 500.0}};
    for (auto _ : state) {
        TInvObj fact;
        TInvObj plan;
        for (int s = 0; s < 4; ++s) {
            fact.sections[s].mnId = plan.sections[s].mnId = 31 + s;
            fact.sections[s].lineId = plan.sections[s].lineId = 100 + s;
        }
        costcalc::computeFact(fact, times, raws, opers, {150.0, 0.02, 0.015});
        costcalc::refreshPlateCosts(fact, raws);
        costcalc::computePreliminary(plan, lines, times, raws);
        benchmark::DoNotOptimize(costcalc::factRows(fact));
        benchmark::DoNotOptimize(costcalc::preliminaryRows(plan, 1000.0));
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_OrderOpen)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OrderOpenFloor)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OrderSave)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OrderSaveFloor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OrderOpenPaired)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_OrderSavePaired)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_Costing)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv);
}
