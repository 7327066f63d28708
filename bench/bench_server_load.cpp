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
//   "read_p99_us" over the four reads and "write_p50_us", "write_p99_us" over the two one-row writes of
//   every client, "open_p99_us" over the two provider opens alone (reads run in snapshots and take no
//   lock; each write takes its turn at the server's write gate, in the order the writes came, then the
//   write lock), "calls_per_second" in all, and with more than one client "read_p99_x1" and
//   "write_p99_x1", its read and write p99 over the 1-client ones. The baseline is the 1-client run: the
//   same calls with nobody else on the server. Printed at the end: read and write p99 at 50 clients over
//   1 client (target for writes: within 10x) and calls per second at 200 clients over 10 (target: at
//   least 1). The server's requests borrow their database connections from its pool, sized by the cores
//   the process may use (RAVEL_BENCH_DB_CONNECTIONS sets another size), and run on as many workers
//   (RAVEL_BENCH_WORKERS sets another number).
// BM_MixPaced/clients:N (1, 10, 50, 200 clients): the same cycle with a think time after every call, as
//   a clerk at a workstation calls (RAVEL_BENCH_THINK_MS, 20 ms by default; each client starts a part of
//   it late so that they do not call in step). The same counters; printed at the end: read and write p99
//   at 50 clients over 1 client and write p99 at 200 clients over 1 client, with the calls a second at
//   200 clients. The 1-client run makes about 50 calls a second, so its p99 is nearly its worst call:
//   RAVEL_BENCH_SECONDS=10 gives it more.
//
// Measured 15.12.2026 (Release, cores 2-7 at nice 10, the machine's load 10-14 on 8 cores from other
// builds), three runs of this code each beside one of the code before it, alternating:
//   calls per second at 10/50/200 clients: 5.0-8.9k/3.5-6.9k/2.6-3.3k (before: 3.8-7.0k/2.7-6.1k/
//   1.2-2.7k); write p99 at 1/10/50/200 clients: 0.51-0.71 ms/6.7-13 ms/47-109 ms/0.40-0.59 s (before:
//   0.71-2.7 ms/17-27 ms/86-191 ms/0.96-1.5 s). Write p99 at 50 clients is 67-216x one client's (42-45x in
//   two runs at load 6-16), calls per second at 200 clients 0.37-0.59 of those at 10 (0.70-0.77 at load
//   6-16): neither target is met. What moved them: SQLite's memory statistics off (their one mutex was
//   taken by every allocation of every session: at 200 clients it halved the calls answered), the log
//   copied back by the server's checkpointer instead of inside a writer's turn (a copy and a sync every
//   thousand pages that every queued writer waited out), and a keyed write without a savepoint inside its
//   own bracket. Where the time goes now: almost every client waits at the gate (at 50 clients 46 in the
//   queue), so a write waits about as many turns as there are clients; a turn is a one-row write's 80 us
//   alone, but 180-200 us (p90 350 us) with the others running, and the writer woken next needs 80-110 us
//   (p90 0.4-0.5 ms) to run. A writer next in line yielding the CPU until its turn instead of sleeping
//   took three times longer to start its turn.
// Measured again 16.12.2026 with every core of the machine busy with other builds and tests (load 15-19 on
// 8 cores): on cores 2-6, calls per second at 1/10/50/200 clients 5.4k/4.3k/3.5k/1.9k, write p99
// 0.95 ms/21 ms/193 ms/0.93 s (50 clients 202x one client's, 200 clients 0.44 of 10's calls); on one core
// 6.2k/4.2k/3.3k/2.3k, 0.78 ms/9.3 ms/108 ms/0.73 s (139x, 0.55). Neither target is met. The calls a second
// fall already from 1 to 10 clients, so the processors bound the run, not the gate. A profile of the
// 200-client run on one core gives 10% of its samples to SQLite preparing statements, nearly all the ware
// list's on its first open in each session (each connection keeps its own statements: 200 sessions
// prepare it 200 times within the run's 3 s), and 9% to the allocator making room for the new sessions.
// With RAVEL_BENCH_SECONDS=10 on one core, which spreads those first prepares over more calls: 200 clients
// 0.84 of 10's calls a second, write p99 at 50 clients 117x one client's (126 ms over 1.1 ms).
// Measured 16.12.2026 with the requests on pooled connections (the ware list prepared once per pooled
// connection, not once per session), every core busy with other helpers' builds and tests (load 7-30),
// three runs of this code each beside one of the code before it, alternating, on one core (taskset -c 5):
//   calls per second at 1/10/50/200 clients 4.7-5.2k/4.1-5.6k/3.5-4.8k/2.7-3.6k (before: 3.4-5.4k/
//   3.2-4.9k/2.6-4.0k/2.0-2.7k); 200 clients 0.62-0.72 of 10's calls a second (before 0.52-0.63); read
//   p99 at 50 and 200 clients 9-18 ms and 71-115 ms (before 15-65 ms and 123-274 ms); write p99 at 50
//   clients 71-102x one client's (before 93-125x). On cores 2-7 (load 8-13): 200 clients 7.1-7.3k calls a
//   second, 0.77-0.95 of 10's (before 5.6-7.0k, 0.70-0.84); write p99 at 50 clients 39x (before 55x).
//   A profile of the 200-client run gives preparing statements 0.9% of the samples spent handling requests
//   (10% before), stepping statements 40%, sending 14%, the waits at the gate and the pool 12%.
// Why the write-p99 target is out of reach for clients that call back to back: in a closed loop of C
//   clients with one call each outstanding, Little's law gives C = X * R (X calls answered a second, R the
//   mean time of a call). On one core X does not grow with C (4-5k a second at 1 and at 50 clients), so
//   R at 50 clients is 10-14 ms against 0.2 ms alone, whatever the server does. Reads never wait for the
//   gate; writes, a third of the calls (1.2-1.6k a second at 50 clients), take their turns in arrival
//   order and the gate is never idle: a turn lasts 0.6-0.8 ms of wall time (a one-row write's 80 us of
//   work, stretched by the hundred threads sharing the core), and with write p50 at 27 ms Little's law
//   at the gate puts 1.6k/s * 27 ms = 43 of the 50 clients in its queue. A write within 10x of one
//   client's (6-8 ms) would need a turn under 0.2 ms with 43 ahead, that is the gate passing 5-7k writes a
//   second while the core answers 4-5k calls in all. With k cores X is at most k times one client's, so R
//   at 50 clients stays at least 50/k times one client's (8x on six cores for the mean alone), and the
//   gate that keeps writes in order bounds the writes at one per turn. A server answering in arrival order
//   cannot meet the target under this load; serving writes before reads would only move the wait onto the
//   reads (the mean over all calls is fixed by Little's law). The paced mix shows the load a target can
//   be held to: with 20 ms between calls, 50 clients ask 2.4k calls a second, the gate is busy 10-15% of
//   the time and the queue before a write is short.
//   Paced, on cores 2-7 (two runs): write p99 at 50 clients 1.8-2.2x one client's (8.3-9.3 ms over
//   3.8-5.0 ms; the 1-client p99 is nearly its worst of some 50 writes), read p99 at 50 clients 0.8-1.0 ms;
//   200 clients 7.3-8.2k calls a second, write p99 47-52 ms (9-14x). On one core (three runs and one of
//   10 s): 1.4-18x at 50 clients; at 200 clients one core cannot answer the 9.8k calls a second they
//   ask (about 5k), so that run is saturated again (2.0-2.5k calls a second, write p99 0.31-0.43 s).
// Measured 16.12.2026 with the sessions served by a bounded pool of workers (one per core) and their sockets
//   by a few I/O threads (one for two workers) instead of a thread per session, three runs of this code
//   each beside one of the code before it (a thread per session), alternating. On cores 2-7 at load 2-7:
//   calls per second at 1/10/50/200 clients 3.8-4.7k/11.8-13.6k/10.7-14.2k/10.5-13.5k (before: 7.2-7.7k/
//   12.3-12.7k/9.7-11.0k/9.0-9.9k); 200 clients 0.77-1.12 of 10's calls a second (before 0.71-0.80): met
//   in two runs of three. Write p99 at 50 clients 12-27 ms (one run 76 ms; before 18-20 ms), at 200
//   clients 53-64 ms (one run 0.57 s; before 104-128 ms); 14-44x one client's (before 34-46x). Paced:
//   200 clients 9.1-9.4k calls a second (before 8.2-8.9k), write p99 10-13 ms (before 24-28 ms), 2.2-6.1x
//   one client's (before 4.5-18x). What it costs: one client's calls a second fall by 40% and its write
//   p50 rises from 135-152 us to 194-212 us, p99 from 0.43-0.54 ms to 0.77-1.7 ms, because a call now
//   crosses three threads (the I/O thread reads it, a worker runs it, the I/O thread writes the answer),
//   and each hand-over wakes a sleeping thread. At load 10-25 (every core busy with other builds) the
//   hand-overs wait for a core, and one client's write p99 rose to 2.4-6.2 ms (before 0.67-0.79 ms) while
//   200 clients answered 6.2-11.7k calls a second (before 3.7-4.8k), 0.88-1.61 of 10's (before 0.46-0.83),
//   write p99 at 50 clients 21-29 ms (before 59-68 ms). On one core (taskset -c 5, load 6-22) the
//   hand-overs cost little: one client 3.5-5.3k calls a second (before 3.4-4.2k); 10/50/200 clients
//   5.3-5.7k/5.0-5.7k/4.3-4.9k (before 3.4-4.6k/2.8-4.2k/3.0-3.4k), 200 clients 0.81-0.86 of 10's (before
//   0.73-0.88); write p99 at 50 clients 14-17 ms (before 42-148 ms), at 200 clients 83-94 ms (before
//   0.23-0.27 s); read p99 at 50 clients 14-17 ms (before 5-15 ms): on one core the reads now queue for
//   the two workers behind the writes instead of sharing the core thread by thread.
// Where the time goes now (a profile of the 200-client run on cores 2-7, load 10): the workers take 33% of
//   the samples, the I/O threads 30%, the clients' own 200 threads 29%; half of all samples are the kernel's
//   (polling 9%, futex waits and wakes 8%, TCP sends 7%, switching threads 6%, the hand-overs above on a
//   virtual machine whose interrupt toggles are dear), SQLite 8%, TLS 6%. Making threads for new sessions
//   (9% before) is gone: 0.6%. On one core the 200 clients' threads, all in this process, still share the
//   core with the server, so the calls a second at 200 clients stay below those at 10 there.
// Sessions share the threads: a write waiting for its turn at the gate holds no worker (a ticket in the
//   gate's line hands it to a worker when the turn comes), and a worker that must still block (a client
//   slow to take a streamed answer, a connection, the failed-login delay) lends its place to the pool
//   meanwhile. A request of one session runs at a time, in the order it sent them.
#include "common/Names.h"
#include "platform/net/SocketConnection.h"
#include "server/db/DemoSeed.h"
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

// What each run of the mix measured, by clients.
struct MixFigures {
    double readP99 = 0;
    double writeP99 = 0;
    double callsPerSecond = 0;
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

template <typename Client> void runMix(benchmark::State& state, MixByClients& byClients) {
    const int clients = static_cast<int>(state.range(0));
    mixServer();
    std::vector<ClientRun> runs;
    for (auto _ : state) {
        RunCost cost;
        const double seconds = runClients<Client>(clients, runs, &cost, &mixServer().writeGate());
        state.SetIterationTime(seconds);
        if (reportErrors(state, runs))
            return;
        std::vector<qint64> reads = merged(runs, &ClientRun::readNs);
        std::vector<qint64> writes = merged(runs, &ClientRun::writeNs);
        std::vector<qint64> opens = merged(runs, &ClientRun::openNs);
        MixFigures f;
        f.readP99 = percentile(reads, 0.99) / 1e3;
        f.writeP99 = percentile(writes, 0.99) / 1e3;
        f.callsPerSecond = static_cast<double>(reads.size() + writes.size()) / seconds;
        state.counters["read_p50_us"] = percentile(reads, 0.50) / 1e3;
        state.counters["read_p99_us"] = f.readP99;
        state.counters["write_p50_us"] = percentile(writes, 0.50) / 1e3;
        state.counters["write_p99_us"] = f.writeP99;
        state.counters["open_p99_us"] = percentile(opens, 0.99) / 1e3;
        state.counters["calls_per_second"] = f.callsPerSecond;
        const auto calls = static_cast<double>(reads.size() + writes.size());
        state.counters["cpu_us_per_call"] = cost.cpuSeconds * 1e6 / calls;
        if (cost.gate.turns > 0) {
            const auto held = static_cast<double>(cost.gate.heldNs);
            state.counters["turn_us"] = held / 1e3 / static_cast<double>(cost.gate.turns);
            state.counters["gate_busy"] = held / 1e9 / seconds;
        }
        byClients[clients] = f;
        const auto one = byClients.find(1);
        if (clients > 1 && one != byClients.end() && one->second.readP99 > 0 && one->second.writeP99 > 0) {
            state.counters["read_p99_x1"] = f.readP99 / one->second.readP99;
            state.counters["write_p99_x1"] = f.writeP99 / one->second.writeP99;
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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    servers() = {}; // the servers stop while the application object still exists
    const MixByClients& mix = mixByClients();
    if (mix.count(1) && mix.count(50) && mix.at(1).readP99 > 0 && mix.at(1).writeP99 > 0) {
        const MixFigures& one = mix.at(1);
        const MixFigures& fifty = mix.at(50);
        std::printf("Read p99, 50 clients over 1 client: %.1fx (%.0f us over %.0f us)\n",
                    fifty.readP99 / one.readP99, fifty.readP99, one.readP99);
        std::printf("Write p99, 50 clients over 1 client: %.1fx (%.0f us over %.0f us; target within 10x)\n",
                    fifty.writeP99 / one.writeP99, fifty.writeP99, one.writeP99);
    }
    if (mix.count(10) && mix.count(200) && mix.at(10).callsPerSecond > 0)
        std::printf(
            "Calls per second, 200 clients over 10 clients: %.2f (%.0f over %.0f; target at least 1)\n",
            mix.at(200).callsPerSecond / mix.at(10).callsPerSecond, mix.at(200).callsPerSecond,
            mix.at(10).callsPerSecond);
    const MixByClients& paced = pacedByClients();
    const long think = static_cast<long>(thinkTime().count());
    if (paced.count(1) && paced.count(50) && paced.at(1).readP99 > 0 && paced.at(1).writeP99 > 0) {
        const MixFigures& one = paced.at(1);
        const MixFigures& fifty = paced.at(50);
        std::printf("Paced (%ld ms between calls): read p99, 50 clients over 1 client: %.1fx (%.0f us over "
                    "%.0f us)\n",
                    think, fifty.readP99 / one.readP99, fifty.readP99, one.readP99);
        std::printf("Paced (%ld ms between calls): write p99, 50 clients over 1 client: %.1fx (%.0f us over "
                    "%.0f us)\n",
                    think, fifty.writeP99 / one.writeP99, fifty.writeP99, one.writeP99);
    }
    if (paced.count(200) && paced.count(1) && paced.at(1).writeP99 > 0)
        std::printf("Paced (%ld ms between calls): write p99, 200 clients over 1 client: %.1fx (%.0f us over "
                    "%.0f us); calls per second at 200 clients %.0f\n",
                    think, paced.at(200).writeP99 / paced.at(1).writeP99, paced.at(200).writeP99,
                    paced.at(1).writeP99, paced.at(200).callsPerSecond);
    return 0;
}
