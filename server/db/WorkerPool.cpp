#include "server/db/WorkerPool.h"

#include <QThread>
#include <algorithm>
#include <optional>
#include <utility>

namespace ravel::server {

namespace {
// The pool whose task the current thread runs, if any: a wait outside a worker lends nothing.
thread_local QThreadPool* t_workerPool = nullptr;
thread_local WorkerPool* t_workerOwner = nullptr;
// A task handed to the current worker by runNext, run once its own task ends.
thread_local std::optional<WorkerPool::Task> t_nextTask;
} // namespace

int WorkerPool::defaultSize() {
    return std::max(2, QThread::idealThreadCount());
}

WorkerPool::WorkerPool(int size) : m_size(size > 0 ? size : defaultSize()) {
    m_pool.setMaxThreadCount(m_size);
    m_pool.setObjectName(QStringLiteral("workers"));
}

WorkerPool::~WorkerPool() {
    m_pool.waitForDone();
}

void WorkerPool::run(std::function<void()> task, FaultHandler onFault) {
    start({std::move(task), std::move(onFault)}, 0);
}

void WorkerPool::runFirst(std::function<void()> task, FaultHandler onFault) {
    start({std::move(task), std::move(onFault)}, 1);
}

void WorkerPool::runNext(std::function<void()> task, FaultHandler onFault) {
    if (t_workerOwner != this || t_nextTask)
        return runFirst(std::move(task), std::move(onFault));
    t_nextTask = Task{std::move(task), std::move(onFault)};
}

void WorkerPool::Task::operator()() const {
    runGuarded("worker", work, onFault);
}

void WorkerPool::start(Task task, int priority) {
    m_pool.start(
        [this, task = std::move(task)] {
            t_workerPool = &m_pool;
            t_workerOwner = this;
            task();
            while (t_nextTask)
                (*std::exchange(t_nextTask, std::nullopt))();
            t_workerPool = nullptr;
            t_workerOwner = nullptr;
        },
        priority);
}

void WorkerPool::waitForDone() {
    m_pool.waitForDone();
}

WorkerPool::Blocked::Blocked() : m_pool(t_workerPool) {
    // What this worker was to run next must not wait for the wait to end: it may be what ends it.
    if (t_nextTask && t_workerOwner)
        t_workerOwner->start(*std::exchange(t_nextTask, std::nullopt), 1);
    if (m_pool)
        m_pool->releaseThread();
}

WorkerPool::Blocked::~Blocked() {
    if (m_pool)
        m_pool->reserveThread();
}

} // namespace ravel::server
