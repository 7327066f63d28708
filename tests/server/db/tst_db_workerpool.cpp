#include "server/db/WorkerPool.h"
#include "tests/support/TestMain.h"

#include <QThread>
#include <QtTest>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace tst_db_workerpool {

using namespace ravel::server;

class tst_DbWorkerPool : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void taskRunFirstGoesBeforeTheQueuedOnes();
    void taskRunNextStaysOnTheWorkerThatHandedItOver();
    void taskRunNextIsNotHeldByAWaitingWorker();
    void aTasksExceptionReachesItsFaultHandlerAndThePoolGoesOn();
};

// Catches a writer whose turn came waiting behind the reads queued before it (every writer behind it would
// wait too): with the one worker busy, a task run first overtakes those queued, which keep their order.
// Catches an exception let out of a worker, which ends the process: whatever a task throws, a standard
// exception or not, reaches the handler its asker gave, and the pool's one worker runs the tasks after it
// (one handed on by runNext among them).
void tst_DbWorkerPool::aTasksExceptionReachesItsFaultHandlerAndThePoolGoesOn() {
    WorkerPool pool(1);
    std::mutex mutex;
    std::vector<std::string> seen;
    const auto note = [&](std::string what) {
        std::lock_guard lock(mutex);
        seen.push_back(std::move(what));
    };
    const auto handler = [&](const std::exception_ptr& fault) { note(std::string("fault: ") + escapedText(fault)); };
    pool.run([] { throw std::runtime_error("refused"); }, handler);
    pool.run([] { throw 42; }, handler);
    pool.run([&] {
        pool.runNext([] { throw std::logic_error("handed on"); }, handler);
        note("ran");
    });
    pool.run([] { throw std::runtime_error("nobody asked"); }); // no handler: logged, nothing more
    pool.run([&] { note("after"); });
    pool.waitForDone();
    QCOMPARE(seen, (std::vector<std::string>{"fault: refused", "fault: not a standard exception", "ran",
                                             "fault: handed on", "after"}));
}

void tst_DbWorkerPool::taskRunFirstGoesBeforeTheQueuedOnes() {
    WorkerPool pool(1);
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    bool busy = false;
    std::vector<char> order;
    pool.run([&] {
        std::unique_lock lock(mutex);
        busy = true;
        opened.notify_all();
        opened.wait(lock, [&] { return open; });
    });
    {
        std::unique_lock lock(mutex);
        opened.wait(lock, [&] { return busy; });
    }
    const auto note = [&](char c) {
        return [&, c] {
            std::lock_guard lock(mutex);
            order.push_back(c);
        };
    };
    pool.run(note('a'));
    pool.run(note('b'));
    pool.runFirst(note('W'));
    pool.run(note('c'));
    {
        std::lock_guard lock(mutex);
        open = true;
    }
    opened.notify_all();
    pool.waitForDone();
    QCOMPARE(QByteArray(order.data(), qsizetype(order.size())), QByteArray("Wabc"));
}

// A write turn handed over on a worker runs there as soon as that worker's task ends, before the tasks
// queued meanwhile; handed over from outside the pool it goes first in the queue.
void tst_DbWorkerPool::taskRunNextStaysOnTheWorkerThatHandedItOver() {
    WorkerPool pool(2);
    std::mutex mutex;
    std::vector<char> order;
    QThread* handing = nullptr;
    QThread* next = nullptr;
    pool.run([&] {
        handing = QThread::currentThread();
        pool.runNext([&] {
            std::lock_guard lock(mutex);
            next = QThread::currentThread();
            order.push_back('N');
        });
        std::lock_guard lock(mutex);
        order.push_back('h');
    });
    pool.waitForDone();
    QCOMPARE(QByteArray(order.data(), qsizetype(order.size())), QByteArray("hN"));
    QCOMPARE(next, handing);

    bool ran = false;
    pool.runNext([&] { ran = true; });
    pool.waitForDone();
    QVERIFY(ran);
}

// Catches a worker that blocks (for the write turn it just gave away, say) while the task it was to run
// next waits for it to finish: the task goes to the pool, so the wait ends.
void tst_DbWorkerPool::taskRunNextIsNotHeldByAWaitingWorker() {
    WorkerPool pool(1);
    std::mutex mutex;
    std::condition_variable done;
    bool nextRan = false;
    bool waitEnded = false;
    pool.run([&] {
        pool.runNext([&] {
            std::lock_guard lock(mutex);
            nextRan = true;
            done.notify_all();
        });
        const WorkerPool::Blocked blocked;
        std::unique_lock lock(mutex);
        waitEnded = done.wait_for(lock, std::chrono::seconds(20), [&] { return nextRan; });
    });
    pool.waitForDone();
    QVERIFY(waitEnded);
}

RAVEL_TEST_GUILESS_MAIN(tst_DbWorkerPool)

} // namespace tst_db_workerpool

#include "tst_db_workerpool.moc"
