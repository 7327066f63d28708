// What a burst of large requests costs the server program in memory, measured from outside as an office's
// clients would meet it: the program (ravel-appserver beside this one) starts on its own with its defaults
// over TLS and a fresh demo database (its limits of one user's sessions and of one address's connections not
// logged in raised to 128, since the probe is one user at one address); 128 sessions log in as the demo administrator, then each sends one
// request of 15.9 MiB at once (a "FIO" with a text argument, which the server takes in, decodes and refuses:
// it takes no argument). Each repetition is one burst on the same server. BM_Burst/frame_mib:16 sends
// frames of 15.9 MiB, the largest a request may be; frame_mib:8 half that, all of which the server takes in
// within its time.
//
// BM_Burst: "grown_mib", the most the program's resident size was during the burst over what it was just
//   before (the kernel's high-water mark, reset before each burst); "kept_mib", what it holds 5 s after the
//   last answer, the sessions still open, over that same start; "kept_closed_mib", 5 s after the sessions
//   closed; "refused", the requests that waited past the server's 30 s for room and were refused with
//   their connection (the rest are answered). Its floor is the memory the requests may share (`--request-memory`, 512 MiB), which bounds the
//   frames taken in and the requests decoded at once; "x_budget" is the growth over it.
#include "common/Names.h"
#include "platform/net/Protocol.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <latch>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <vector>

using namespace ravel;

namespace {

constexpr int Sessions = 128;
constexpr qint64 MiB = 1024 * 1024;
constexpr qint64 BudgetMiB = 512;
constexpr int KeptAfterMs = 5000;

struct Resident {
    qint64 now = 0;
    qint64 peak = 0;
};

// The program's resident size and its most since the last reset; resets the most.
Resident residentOf(qint64 pid) {
    Resident r;
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                r.now = line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
            else if (line.startsWith("VmHWM:"))
                r.peak = line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    QFile reset(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    if (reset.open(QIODevice::WriteOnly))
        reset.write("5");
    return r;
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "bench_server_burst: %s\n", what);
    std::exit(1);
}

// A session of the program over TLS (its own certificate, on loopback: trusted as it is), used from one
// thread at a time.
class Peer {
public:
    explicit Peer(quint16 port) {
        m_socket.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
        if (!m_socket.waitForEncrypted(60000)) {
            std::fprintf(stderr, "bench_server_burst: %s\n", qPrintable(m_socket.errorString()));
            fail("no TLS session with the server");
        }
    }
    /// False when the server closed the connection first.
    bool send(const QByteArray& frame) {
        // In steps, so that this process never buffers a whole burst.
        constexpr qint64 Step = 1024 * 1024;
        for (qint64 at = 0; at < frame.size(); at += Step) {
            m_socket.write(frame.constData() + at, std::min(Step, frame.size() - at));
            while (m_socket.bytesToWrite() > 0)
                if (!m_socket.waitForBytesWritten(120000))
                    return false;
        }
        return true;
    }
    /// An empty reply when the connection ends first.
    net::Reply next() {
        QByteArray payload;
        for (;;) {
            if (m_reader.next(&payload))
                return net::decodeReply(payload);
            if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(120000))
                return net::Reply();
            m_reader.feed(m_socket.readAll());
        }
    }

private:
    QSslSocket m_socket;
    net::FrameReader m_reader;
};

QByteArray frameOf(qint64 id, const QString& method, const QVector<Value>& args) {
    net::Request r;
    r.id = id;
    r.object = names::MainObject;
    r.name = method;
    r.args = args;
    return net::frameRequest(r);
}

struct Program {
    QTemporaryDir dir;
    QProcess process;
    quint16 port = 0;

    Program() {
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/ravel-appserver");
        if (!QFile::exists(program))
            fail("the server program is not built beside this one");
        {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost))
                fail("no free port");
            port = probe.serverPort();
        }
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, {QStringLiteral("--db"), dir.filePath(QStringLiteral("burst.db")),
                                QStringLiteral("--demo"), QStringLiteral("--port"), QString::number(port),
                                QStringLiteral("--max-sessions-per-user"), QString::number(Sessions),
                                QStringLiteral("--max-pre-login-per-address"), QString::number(Sessions)});
        if (!process.waitForStarted() || !process.waitForReadyRead(120000))
            fail("the server program did not start");
    }
    ~Program() {
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
    }
};

void BM_Burst(benchmark::State& state) {
    static Program program;
    const qint64 pid = program.process.processId();
    // As many letters as the frame's MiB (15.9 for the largest a request may be), its text decoded twice that.
    const double mib = state.range(0) == 16 ? 15.9 : static_cast<double>(state.range(0));
    const QByteArray frame = frameOf(2, names::method::FIO, {Value(QString(int(mib * MiB), QLatin1Char('x')))});
    const QByteArray login = frameOf(1, names::method::DoLogin, {Value("admin"), Value("admin")});
    for (auto _ : state) {
        // Each session is a thread of its own: logged in, it waits for the burst, sends, reads its answer
        // and waits to close.
        std::latch ready(Sessions), go(1), answered(Sessions), close(1);
        std::atomic<int> refused{0};
        std::vector<std::thread> sessions;
        for (int i = 0; i < Sessions; ++i)
            sessions.emplace_back([&] {
                Peer peer(program.port);
                if (!peer.send(login) || peer.next().result.toInt() != 1)
                    fail("a login was refused");
                ready.count_down();
                go.wait();
                // Refused for its argument, or, having waited too long for room, with its connection.
                const bool sent = peer.send(frame);
                const net::Reply a = peer.next();
                if (!sent || a.id == 0)
                    ++refused;
                else if (a.kind != net::Reply::Kind::Error)
                    fail("the server took an argument \"FIO\" has not");
                answered.count_down();
                close.wait();
            });
        ready.wait();
        const Resident before = residentOf(pid);
        const auto start = std::chrono::steady_clock::now();
        go.count_down();
        answered.wait();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        const Resident burst = residentOf(pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(KeptAfterMs));
        const Resident after = residentOf(pid);
        close.count_down();
        for (std::thread& t : sessions)
            t.join();
        std::this_thread::sleep_for(std::chrono::milliseconds(KeptAfterMs));
        const Resident closed = residentOf(pid);
        state.counters["frame_mib"] = static_cast<double>(frame.size()) / MiB;
        state.counters["refused"] = refused.load();
        state.counters["grown_mib"] = static_cast<double>(burst.peak - before.now) / MiB;
        state.counters["kept_mib"] = static_cast<double>(after.now - before.now) / MiB;
        state.counters["kept_closed_mib"] = static_cast<double>(closed.now - before.now) / MiB;
        state.counters["x_budget"] = static_cast<double>(burst.peak - before.now) / (BudgetMiB * MiB);
    }
}
BENCHMARK(BM_Burst)->ArgName("frame_mib")->Arg(8)->Arg(16)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The TLS backend loads once, here: the sessions' threads only use it.
    if (!QSslSocket::supportsSsl())
        fail("no TLS");
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
        r.rlim_cur = r.rlim_max;
        setrlimit(RLIMIT_NOFILE, &r);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
