// The application server under load from many clients at once. The server runs in this process on a
// loopback port with a fresh demo database in a temporary folder; every client is a thread of its own with
// its own socket connection, as separate workstations would be. Each run lasts a fixed time
// (RAVEL_BENCH_SECONDS, 3 seconds by default) and reports what the clients saw; the benchmark time is that
// wall time, so the figures to read are the counters.
//
// BM_Logins/clients:N (1 and 8 clients): each client repeats a whole login until the time is up: a new
//   connection, "DoLogin" as the demo administrator, the connection closed. The server hashes with the real
//   password iteration count, since the hashing is what is measured. "logins_per_second" counts every
//   client's logins; "login_p50_ms"/"login_p99_ms" is one login as its client waits for it. The baseline is
//   the 1-client run: 8 clients can reach at most 8 times its rate (cores permitting), and reach no more than
//   its rate while logins queue for the database's write lock one by one.
// BM_Mix/clients:N (1, 10, 50, 200 clients): every client connects and logs in first, outside the time, on
//   a second server whose passwords use the tests' small iteration count. Then each repeats one cycle:
//   read "dsGetAccs" (every account the administrator sees), read "FIO", write "MSG_Add" (a new message),
//   read "dsGoods" (the wares of the trade business), read "Rights_GetUserRights", write "MSG_Edit" (that
//   message's text). Each call is timed from the request to its whole answer. Counters: "read_p50_us",
//   "read_p99_us" over the four reads and "write_p50_us", "write_p99_us", "write_p999_us" over the two
//   one-row writes of every client, "open_p99_us" over the two provider opens alone (reads run in snapshots
//   and take no lock; each write takes its turn at the server's write gate, in the order the writes came,
//   then the write lock), "calls_per_second" in all, and with more than one client "read_p99_x1" and
//   "write_p99_x1", its read and write p99 over the 1-client ones; "cpu_us_per_call", the processor time
//   the whole process took (server and clients) per call, which varies less with the machine's load than
//   the calls a second; "turn_us", a write's mean turn at the gate from given to left, and "gate_busy", the
//   share of the run's time the gate was held. The baseline is the 1-client run: the
//   same calls with nobody else on the server, run RAVEL_BENCH_SOLO_RUNS times (5) a repetition, its p99s
//   the median of those runs' ("write_p99_min_us"/"write_p99_max_us" their range), so that one run slowed by
//   the host is not the baseline. Printed at the end, of the medians of the runs: read and write p99 at 50
//   clients over 1 client (target for writes: within 10x, said met or missed) and calls per second at 200
//   clients over 10 (target: at least 1). The server's requests borrow their database connections from its pool, sized by the cores
//   the process may use (RAVEL_BENCH_DB_CONNECTIONS sets another size), and run on as many workers
//   (RAVEL_BENCH_WORKERS sets another number). RAVEL_BENCH_PLAIN=1 serves without TLS;
//   RAVEL_BENCH_WRITES_PER_COMMIT sets how many writes one commit may take.
// BM_MixPaced/clients:N (1, 10, 50, 200 clients): the same cycle with a think time after every call, as
//   a clerk at a workstation calls (RAVEL_BENCH_THINK_MS, 20 ms by default; each client starts a part of
//   it late so that they do not call in step). The same counters; printed at the end: read and write p99
//   at 50 clients over 1 client and write p99 at 200 clients over 1 client, with the calls a second at
//   200 clients. The 1-client run makes about 50 calls a second, so its p99 is nearly its worst call:
//   RAVEL_BENCH_SECONDS=10 gives it more.
//
// BM_LoginBurst/logins:30: an office's 30 clients behind one address, connected first, log in at once as
//   the demo administrator on the login server (the real hash). Its floor is the password checks its turns
//   (half the workers) can run side by side, ceil(30 / turns) times one check alone in this process
//   ("floor_s", "check_ms", "turns"); "burst_s" the wall time from the first login sent to the last answer,
//   "x_floor" their ratio. Logins of one address queued one at a time make it about the turns times its floor.
//
// What bounds the mix: in a closed loop of C clients Little's law gives C = X * R (X calls answered a
//   second, R the mean time of a call); with the write gate saturated X is at most 3 / turn (a third of the
//   calls write), so the wait grows with C whatever the order calls are served in, until a turn is short
//   enough that the gate is no longer the bottleneck. A turn is nearly all SQLite's statements and commit
//   (a one-row write with its kept answer changes about seven pages, each written to the log by two system
//   calls); the request's decoding and checks run before the turn and its answer's encoding after it.
// Writes share a commit: the writes waiting in line behind a write run inside its transaction, each in a
//   savepoint of its own, and one commit ends up to 32 of them (RAVEL_BENCH_WRITES_PER_COMMIT sets another
//   number, 1 commits each alone); their answers leave after it.
// Sessions share the threads: a write waiting for its turn at the gate holds no worker (a ticket in the
//   gate's line hands it to a worker when the turn comes, inside the group before it when it may join
//   one), and a worker that must still block (a client slow to take a streamed answer, a connection, the
//   failed-login delay) lends its place to the pool meanwhile. A request of one session runs at a time, in
//   the order it sent them.
// On two cores the clients share the processor with the server, and at 50 clients the processor bounds
//   the mix: a call takes 120-190 us of processor in all ("cpu_us_per_call"; measured by thread on 18.12:
//   the clients about 35% of it, the workers 34%, the sessions' I/O thread 25%, the checkpointer and the
//   server's own thread the rest; 40% of it in the kernel: the loopback sockets, the wakes between threads,
//   the log's writes; TLS about 30 us of it, RAVEL_BENCH_PLAIN=1 against the default). 50 clients calling
//   back to back then wait about 50 times that over two cores, 3-5 ms a call on average, and the p99 is 2.5-3
//   times the mean. 10x a lone client's p99 of about 0.6 ms needs the mean near 2 ms, about 70 us a call.
#include "bench/BenchSupport.h"
#include "common/Names.h"
#include "platform/net/SocketConnection.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/PasswordHash.h"
#include "tests/support/TestServer.h"

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <latch>
#include <map>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <utility>
#include <vector>

using namespace ravel;

namespace {

using Clock = std::chrono::steady_clock;

double runSeconds() {
    const int s = qEnvironmentVariableIntValue("RAVEL_BENCH_SECONDS");
    return s > 0 ? s : 3.0;
}

// The login server hashes as production does; the mix server keeps the tests' count, so that logging 200
// clients in before a run takes no time. Each is started on first use and shut down before the program ends.
struct Servers {
    std::unique_ptr<test::TestServer> login;
    std::unique_ptr<test::TestServer> mix;
};

Servers& servers() {
    static Servers s;
    return s;
}

test::TestServer& started(std::unique_ptr<test::TestServer>& s, int passwordIterations) {
    if (!s) {
        server::AppServer::Options o = test::TestServer::defaultOptions();
        o.demoExtras = true;
        o.passwordIterations = passwordIterations;
        // The pool's size as the server would choose it for the cores the run may use, unless told.
        o.transactions.connections = qEnvironmentVariableIntValue("RAVEL_BENCH_DB_CONNECTIONS");
        o.transactions.workers = qEnvironmentVariableIntValue("RAVEL_BENCH_WORKERS");
        if (const int perCommit = qEnvironmentVariableIntValue("RAVEL_BENCH_WRITES_PER_COMMIT");
            perCommit > 0)
            o.transactions.writesPerCommit = perCommit;
        o.plain = qEnvironmentVariableIntValue("RAVEL_BENCH_PLAIN") > 0;
        // Every client connects from this one address and all at once, as clients of many addresses would:
        // none may make room for another before it has logged in.
        o.limits.preLoginConnections = 1000;
        o.limits.preLoginPerAddress = 1000;
        // Every client logs in as the demo administrator, as many users would.
        o.limits.sessionsPerUser = 1000;
        s = std::make_unique<test::TestServer>(o);
    }
    return *s;
}

test::TestServer& loginServer() {
    return started(servers().login, server::PasswordHash::DefaultIterations);
}

test::TestServer& mixServer() {
    return started(servers().mix, test::TestServer::defaultOptions().passwordIterations);
}

double percentile(std::vector<qint64>& ns, double q) {
    if (ns.empty())
        return 0;
    std::sort(ns.begin(), ns.end());
    const auto rank = static_cast<size_t>(std::ceil(q * static_cast<double>(ns.size())));
    return static_cast<double>(ns[std::clamp<size_t>(rank, 1, ns.size()) - 1]);
}

qint64 nsSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t).count();
}

// What one client saw.
struct ClientRun {
    std::vector<qint64> readNs;
    std::vector<qint64> writeNs; // for logins: each whole login
    std::vector<qint64> openNs;  // the provider opens among the reads
    QString error;
};

// The processor time this process has taken so far, every thread's, in seconds.
double processSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

// What the run cost beside its wall time: the processor time the process took (server and clients) and
// the write gate's turns and the time they held it.
struct RunCost {
    double cpuSeconds = 0;
    server::WriteGate::Use gate;
};

// Starts `clients` threads that each make a Client (connected, maybe logged in) and then, all at once, call
// its step() until the time is up; returns the wall time from that start to the last client's end.
template <typename Client>
double runClients(int clients, std::vector<ClientRun>& runs, RunCost* cost = nullptr,
                  const server::WriteGate* gate = nullptr) {
    runs.assign(static_cast<size_t>(clients), {});
    std::latch ready(clients);
    std::latch go(1);
    std::atomic<qint64> endNs{0};
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(clients));
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&, i] {
            ClientRun& run = runs[static_cast<size_t>(i)];
            bool counted = false;
            try {
                Client c(i);
                counted = true;
                ready.count_down();
                go.wait();
                const Clock::time_point end{Clock::duration(endNs.load())};
                while (Clock::now() < end)
                    c.step(run);
            } catch (const std::exception& e) {
                run.error = QString::fromUtf8(e.what());
                if (!counted)
                    ready.count_down();
            }
        });
    ready.wait();
    const double cpuStart = processSeconds();
    const server::WriteGate::Use gateStart = gate ? gate->use() : server::WriteGate::Use{};
    const Clock::time_point start = Clock::now();
    endNs = (start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(runSeconds())))
                .time_since_epoch()
                .count();
    go.count_down();
    for (std::thread& t : threads)
        t.join();
    if (cost) {
        cost->cpuSeconds = processSeconds() - cpuStart;
        if (gate) {
            const server::WriteGate::Use end = gate->use();
            cost->gate = {end.turns - gateStart.turns, end.heldNs - gateStart.heldNs};
        }
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool reportErrors(benchmark::State& state, const std::vector<ClientRun>& runs) {
    for (const ClientRun& r : runs)
        if (!r.error.isEmpty()) {
            state.SkipWithError(r.error.toStdString().c_str());
            return true;
        }
    return false;
}

std::vector<qint64> merged(const std::vector<ClientRun>& runs, std::vector<qint64> ClientRun::*part) {
    std::vector<qint64> all;
    for (const ClientRun& r : runs)
        all.insert(all.end(), (r.*part).begin(), (r.*part).end());
    return all;
}

Value adminLogin(SocketConnection& c) {
    return c.call(names::method::DoLogin, {"admin", "admin"});
}

// --- logins -----------------------------------------------------------------------------------------------

struct LoginClient {
    explicit LoginClient(int) {}
    void step(ClientRun& run) {
        const Clock::time_point t = Clock::now();
        SocketConnection c(names::MainObject);
        loginServer().configure(c);
        c.open();
        if (adminLogin(c).toInt() != 1)
            throw std::runtime_error("login refused");
        c.close();
        run.writeNs.push_back(nsSince(t));
    }
};

void BM_Logins(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    loginServer();
    std::vector<ClientRun> runs;
    for (auto _ : state) {
        const double seconds = runClients<LoginClient>(clients, runs);
        state.SetIterationTime(seconds);
        if (reportErrors(state, runs))
            return;
        std::vector<qint64> logins = merged(runs, &ClientRun::writeNs);
        state.counters["logins_per_second"] = static_cast<double>(logins.size()) / seconds;
        state.counters["login_p50_ms"] = percentile(logins, 0.50) / 1e6;
        state.counters["login_p99_ms"] = percentile(logins, 0.99) / 1e6;
    }
}
BENCHMARK(BM_Logins)->ArgName("clients")->Arg(1)->Arg(8)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);

// --- logins at once from one address ---------------------------------------------------------------------

// One password check at the login server's cost, alone in this process: the median of a few.
double oneCheckSeconds() {
    static const double seconds = [] {
        const server::PasswordHash h = server::PasswordHash::make(QStringLiteral("admin"));
        std::vector<double> runs;
        for (int i = 0; i < 5; ++i) {
            const Clock::time_point t = Clock::now();
            if (!server::PasswordHash::verify(QStringLiteral("admin"), h.hash, h.salt, h.iterations))
                throw std::runtime_error("the hash does not verify");
            runs.push_back(static_cast<double>(nsSince(t)) / 1e9);
        }
        return bench::median(runs);
    }();
    return seconds;
}

void BM_LoginBurst(benchmark::State& state) {
    const int logins = static_cast<int>(state.range(0));
    test::TestServer& server = loginServer();
    const int turns = server.passwordChecks().slots();
    const double floor = std::ceil(static_cast<double>(logins) / turns) * oneCheckSeconds();
    for (auto _ : state) {
        std::vector<std::unique_ptr<SocketConnection>> conns;
        for (int i = 0; i < logins; ++i) {
            conns.push_back(std::make_unique<SocketConnection>(names::MainObject));
            server.configure(*conns.back());
            conns.back()->open();
        }
        std::latch go(1);
        std::atomic<int> refused{0};
        std::vector<std::thread> threads;
        const Clock::time_point start = Clock::now();
        for (auto& c : conns)
            threads.emplace_back([&, conn = c.get()] {
                go.wait();
                if (adminLogin(*conn).toInt() != 1)
                    ++refused;
            });
        go.count_down();
        for (std::thread& t : threads)
            t.join();
        const double seconds = static_cast<double>(nsSince(start)) / 1e9;
        state.SetIterationTime(seconds);
        if (refused.load() > 0) {
            state.SkipWithError("login refused");
            return;
        }
        state.counters["burst_s"] = seconds;
        state.counters["check_ms"] = oneCheckSeconds() * 1e3;
        state.counters["turns"] = turns;
        state.counters["floor_s"] = floor;
        state.counters["x_floor"] = seconds / floor;
    }
}
BENCHMARK(BM_LoginBurst)->ArgName("logins")->Arg(30)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- the mix ----------------------------------------------------------------------------------------------

class MixClient {
public:
    explicit MixClient(int index) : m_index(index), m_conn(names::MainObject) {
        mixServer().configure(m_conn);
        m_conn.open();
        if (adminLogin(m_conn).toInt() != 1)
            throw std::runtime_error("login refused");
    }

    void step(ClientRun& run) {
        switch (m_next++ % 6) {
        case 0:
            open(run, names::provider::dsGetAccs, accountParams());
            break;
        case 1:
            read(run, [this] { return !m_conn.call(names::method::FIO).isNull(); });
            break;
        case 2:
            write(run, [this] { return addMessage(); });
            break;
        case 3:
            open(run, names::provider::dsGoods, wareParams());
            break;
        case 4:
            read(run, [this] { return hasWareRight(); });
            break;
        case 5:
            write(run, [this] { return editMessage(); });
            break;
        }
    }

private:
    void open(ClientRun& run, QLatin1StringView provider, Params params) {
        run.openNs.push_back(
            timed(run.readNs, [&] { return !m_conn.openProvider(provider, params).rows.isEmpty(); }));
    }
    template <typename Call> void read(ClientRun& run, Call call) { timed(run.readNs, call); }
    template <typename Call> void write(ClientRun& run, Call call) { timed(run.writeNs, call); }
    template <typename Call> qint64 timed(std::vector<qint64>& into, Call call) {
        const Clock::time_point t = Clock::now();
        const bool ok = call();
        into.push_back(nsSince(t));
        if (!ok)
            throw std::runtime_error("unexpected answer");
        return into.back();
    }

    static Params accountParams() { return {{"@ID_Business", Value(-13)}, {"@id_Group", Value()}}; }
    static Params wareParams() {
        return {{"@id_Ctg_Goods", Value()},
                {"@id_business", Value(server::DemoSeed::TradeBusinessId)},
                {"@Disabled", Value(true)}};
    }
    bool hasWareRight() {
        constexpr int WareRight = 10;
        return m_conn
                   .call(names::method::Rights_GetUserRights, {WareRight, server::DemoSeed::TradeBusinessId})
                   .toInt() == 1;
    }
    bool addMessage() {
        const QString body = QStringLiteral("Клиент %1, сообщение %2").arg(m_index).arg(m_next);
        m_message = m_conn.call(names::method::MSG_Add, {body, Value(), false, Value(), Value(), Value()});
        return m_message.toInt() > 0;
    }
    bool editMessage() {
        const QString body = QStringLiteral("Клиент %1, сообщение исправлено %2").arg(m_index).arg(m_next);
        return m_conn
                   .call(names::method::MSG_Edit,
                         {m_message, body, Value(), false, Value(), Value(), Value()})
                   .toInt() == 1;
    }

    int m_index;
    SocketConnection m_conn;
    int m_next = 0;
    Value m_message;
};

// The mix at a workstation's pace: each client thinks between its calls (RAVEL_BENCH_THINK_MS, 20 ms by
// default), starting a fraction of that late so that the clients do not call in step.
std::chrono::milliseconds thinkTime() {
    const int ms = qEnvironmentVariableIntValue("RAVEL_BENCH_THINK_MS");
    return std::chrono::milliseconds(ms > 0 ? ms : 20);
}

class PacedMixClient : public MixClient {
public:
    explicit PacedMixClient(int index) : MixClient(index), m_lead(thinkTime() * (index % 16) / 16) {}

    void step(ClientRun& run) {
        if (m_lead.count() > 0)
            std::this_thread::sleep_for(std::exchange(m_lead, {}));
        MixClient::step(run);
        std::this_thread::sleep_for(thinkTime());
    }

private:
    std::chrono::milliseconds m_lead;
};

// What each run of the mix measured, by clients: the p99s of every run (a repetition of the lone client
// makes several), the calls a second of every repetition; what is printed and divided is their median.
struct MixFigures {
    std::vector<double> reads;
    std::vector<double> writes;
    std::vector<double> calls;
    double readP99() const { return bench::median(reads); }
    double writeP99() const { return bench::median(writes); }
    double callsPerSecond() const { return bench::median(calls); }
    // "median of 5 runs, 610-650 us"
    std::string writeRuns() const {
        if (writes.empty())
            return {};
        const auto [lo, hi] = std::minmax_element(writes.begin(), writes.end());
        char text[96];
        std::snprintf(text, sizeof text, "median of %zu run%s, %.0f-%.0f us", writes.size(),
                      writes.size() == 1 ? "" : "s", *lo, *hi);
        return text;
    }
};

using MixByClients = std::map<int, MixFigures>;

MixByClients& mixByClients() {
    static MixByClients m;
    return m;
}

MixByClients& pacedByClients() {
    static MixByClients m;
    return m;
}

// Runs of the lone client a repetition makes: each ratio divides by their median p99, so that one run
// slowed by the host (a p99 of a few thousand calls is a handful of them) does not make the baseline.
int soloRuns() {
    const int n = qEnvironmentVariableIntValue("RAVEL_BENCH_SOLO_RUNS");
    return n > 0 ? n : 5;
}

template <typename Client> void runMix(benchmark::State& state, MixByClients& byClients) {
    const int clients = static_cast<int>(state.range(0));
    mixServer();
    std::vector<ClientRun> runs;
    for (auto _ : state) {
        RunCost cost;
        double seconds = 0;
        // Every run's samples, and each run's p99s: with one client its p99s are the median of its runs'.
        std::vector<ClientRun> all;
        std::vector<double> readP99s;
        std::vector<double> writeP99s;
        for (int run = 0, count = clients == 1 ? soloRuns() : 1; run < count; ++run) {
            RunCost one;
            seconds += runClients<Client>(clients, runs, &one, &mixServer().writeGate());
            if (reportErrors(state, runs))
                return;
            cost.cpuSeconds += one.cpuSeconds;
            cost.gate.turns += one.gate.turns;
            cost.gate.heldNs += one.gate.heldNs;
            std::vector<qint64> runReads = merged(runs, &ClientRun::readNs);
            std::vector<qint64> runWrites = merged(runs, &ClientRun::writeNs);
            readP99s.push_back(percentile(runReads, 0.99) / 1e3);
            writeP99s.push_back(percentile(runWrites, 0.99) / 1e3);
            all.insert(all.end(), runs.begin(), runs.end());
        }
        state.SetIterationTime(seconds);
        std::vector<qint64> reads = merged(all, &ClientRun::readNs);
        std::vector<qint64> writes = merged(all, &ClientRun::writeNs);
        std::vector<qint64> opens = merged(all, &ClientRun::openNs);
        const double readP99 = bench::median(readP99s);
        const double writeP99 = bench::median(writeP99s);
        const double callsPerSecond = static_cast<double>(reads.size() + writes.size()) / seconds;
        if (writeP99s.size() > 1) {
            state.counters["write_p99_min_us"] = *std::min_element(writeP99s.begin(), writeP99s.end());
            state.counters["write_p99_max_us"] = *std::max_element(writeP99s.begin(), writeP99s.end());
        }
        state.counters["read_p50_us"] = percentile(reads, 0.50) / 1e3;
        state.counters["read_p99_us"] = readP99;
        state.counters["write_p50_us"] = percentile(writes, 0.50) / 1e3;
        state.counters["write_p99_us"] = writeP99;
        state.counters["write_p999_us"] = percentile(writes, 0.999) / 1e3;
        state.counters["open_p99_us"] = percentile(opens, 0.99) / 1e3;
        state.counters["calls_per_second"] = callsPerSecond;
        const auto calls = static_cast<double>(reads.size() + writes.size());
        state.counters["cpu_us_per_call"] = cost.cpuSeconds * 1e6 / calls;
        if (cost.gate.turns > 0) {
            const auto held = static_cast<double>(cost.gate.heldNs);
            state.counters["turn_us"] = held / 1e3 / static_cast<double>(cost.gate.turns);
            state.counters["gate_busy"] = held / 1e9 / seconds;
        }
        MixFigures& f = byClients[clients];
        f.reads.insert(f.reads.end(), readP99s.begin(), readP99s.end());
        f.writes.insert(f.writes.end(), writeP99s.begin(), writeP99s.end());
        f.calls.push_back(callsPerSecond);
        const auto one = byClients.find(1);
        if (clients > 1 && one != byClients.end() && one->second.readP99() > 0 && one->second.writeP99() > 0) {
            state.counters["read_p99_x1"] = readP99 / one->second.readP99();
            state.counters["write_p99_x1"] = writeP99 / one->second.writeP99();
        }
    }
}

// Both mixes run at the same client counts, once each, timed by the clients' wall time.
void mixRuns(benchmark::internal::Benchmark* b) {
    b->ArgName("clients")->Arg(1)->Arg(10)->Arg(50)->Arg(200)->Iterations(1)->UseManualTime()->Unit(
        benchmark::kMillisecond);
}

void BM_Mix(benchmark::State& state) {
    runMix<MixClient>(state, mixByClients());
}
BENCHMARK(BM_Mix)->Apply(mixRuns);

void BM_MixPaced(benchmark::State& state) {
    runMix<PacedMixClient>(state, pacedByClients());
}
BENCHMARK(BM_MixPaced)->Apply(mixRuns);

// 200 clients and their sessions hold several descriptors each.
void raiseDescriptorLimit() {
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
        r.rlim_cur = r.rlim_max;
        setrlimit(RLIMIT_NOFILE, &r);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    raiseDescriptorLimit();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::runSpecified();
    benchmark::Shutdown();
    servers() = {}; // the servers stop while the application object still exists
    const MixByClients& mix = mixByClients();
    if (mix.count(1) && mix.count(50) && mix.at(1).readP99() > 0 && mix.at(1).writeP99() > 0) {
        const MixFigures& one = mix.at(1);
        const MixFigures& fifty = mix.at(50);
        std::printf("Read p99, 50 clients over 1 client: %.1fx (%.0f us over %.0f us)\n",
                    fifty.readP99() / one.readP99(), fifty.readP99(), one.readP99());
        const double x = fifty.writeP99() / one.writeP99();
        std::printf("Write p99, 50 clients over 1 client: %.1fx (%.0f us, %s, over the lone client's %.0f us, "
                    "%s); target within 10x: %s\n",
                    x, fifty.writeP99(), fifty.writeRuns().c_str(), one.writeP99(), one.writeRuns().c_str(),
                    x <= 10 ? "met" : "missed");
    }
    if (mix.count(10) && mix.count(200) && mix.at(10).callsPerSecond() > 0)
        std::printf(
            "Calls per second, 200 clients over 10 clients: %.2f (%.0f over %.0f; target at least 1)\n",
            mix.at(200).callsPerSecond() / mix.at(10).callsPerSecond(), mix.at(200).callsPerSecond(),
            mix.at(10).callsPerSecond());
    const MixByClients& paced = pacedByClients();
    const long think = static_cast<long>(thinkTime().count());
    if (paced.count(1) && paced.count(50) && paced.at(1).readP99() > 0 && paced.at(1).writeP99() > 0) {
        const MixFigures& one = paced.at(1);
        const MixFigures& fifty = paced.at(50);
        std::printf("Paced (%ld ms between calls): read p99, 50 clients over 1 client: %.1fx (%.0f us over "
                    "%.0f us)\n",
                    think, fifty.readP99() / one.readP99(), fifty.readP99(), one.readP99());
        std::printf("Paced (%ld ms between calls): write p99, 50 clients over 1 client: %.1fx (%.0f us over "
                    "the lone client's %.0f us, %s)\n",
                    think, fifty.writeP99() / one.writeP99(), fifty.writeP99(), one.writeP99(),
                    one.writeRuns().c_str());
    }
    if (paced.count(200) && paced.count(1) && paced.at(1).writeP99() > 0)
        std::printf("Paced (%ld ms between calls): write p99, 200 clients over 1 client: %.1fx (%.0f us over "
                    "%.0f us); calls per second at 200 clients %.0f\n",
                    think, paced.at(200).writeP99() / paced.at(1).writeP99(), paced.at(200).writeP99(),
                    paced.at(1).writeP99(), paced.at(200).callsPerSecond());
    return 0;
}
