#pragma once

#include "server/db/ThreadBoundary.h"

#include <QThreadPool>
#include <functional>

namespace ravel::server {

/// The threads the server's requests run on: at most `size` run at once, in the order they were handed
/// in, whatever the number of sessions. A task about to wait for something other than the processor (a
/// turn, a connection, a slow client) holds a Blocked guard meanwhile: the pool may then run another
/// task on a thread of its own, so that a few waiting requests never hold back the queue, and the
/// threads working stay at `size`. A task's exception never leaves its worker: it is logged and handed
/// to the task's fault handler, which answers whoever asked for the work. Safe from any thread.
class WorkerPool {
public:
    /// The cores the process may use, at least two.
    static int defaultSize();

    explicit WorkerPool(int size); // <= 0: defaultSize()
    ~WorkerPool();                 // waits for every task
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void run(std::function<void()> task, FaultHandler onFault = {});
    /// Runs the task before every task queued by run(): a writer whose turn came holds the one write
    /// turn of the server, and every writer behind it waits while it sits in the queue.
    void runFirst(std::function<void()> task, FaultHandler onFault = {});
    /// Like runFirst, but called on one of this pool's workers the task runs on that worker as soon as its
    /// own task ends: a turn handed over on a busy machine then waits for no sleeping thread to wake and
    /// find a core. A worker that blocks meanwhile hands the task to the pool first.
    void runNext(std::function<void()> task, FaultHandler onFault = {});
    /// Blocks until no task is queued or running.
    void waitForDone();
    int size() const { return m_size; }

    /// A task with what answers its fault; run, it never throws.
    struct Task {
        std::function<void()> work;
        FaultHandler onFault;
        void operator()() const;
    };

    /// Lends the pool the current worker's place while the guard lives; nothing on other threads.
    class Blocked {
    public:
        Blocked();
        ~Blocked();
        Blocked(const Blocked&) = delete;
        Blocked& operator=(const Blocked&) = delete;

    private:
        QThreadPool* m_pool;
    };

private:
    void start(Task task, int priority);

    const int m_size;
    QThreadPool m_pool;
};

} // namespace ravel::server
