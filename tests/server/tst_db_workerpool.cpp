#include "server/db/WorkerPool.h"
#include "tests/support/TestMain.h"

#include <QtTest>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace tst_db_workerpool {

using namespace ravel::server;

class tst_DbWorkerPool : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void taskRunFirstGoesBeforeTheQueuedOnes();
};

// Catches a writer whose turn came waiting behind the reads queued before it (every writer behind it would
// wait too): with the one worker busy, a task run first overtakes those queued, which keep their order.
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

RAVEL_TEST_GUILESS_MAIN(tst_DbWorkerPool)

} // namespace tst_db_workerpool

#include "tst_db_workerpool.moc"
