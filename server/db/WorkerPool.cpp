#include "server/db/WorkerPool.h"

#include <QThread>
#include <algorithm>

namespace ravel::server {

namespace {
// The pool whose task the current thread runs, if any: a wait outside a worker lends nothing.
thread_local QThreadPool* t_workerPool = nullptr;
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

void WorkerPool::run(std::function<void()> task) {
    start(std::move(task), 0);
}

void WorkerPool::runFirst(std::function<void()> task) {
    start(std::move(task), 1);
}

void WorkerPool::start(std::function<void()> task, int priority) {
    m_pool.start(
        [pool = &m_pool, task = std::move(task)] {
            t_workerPool = pool;
            task();
            t_workerPool = nullptr;
        },
        priority);
}

void WorkerPool::waitForDone() {
    m_pool.waitForDone();
}

WorkerPool::Blocked::Blocked() : m_pool(t_workerPool) {
    if (m_pool)
        m_pool->releaseThread();
}

WorkerPool::Blocked::~Blocked() {
    if (m_pool)
        m_pool->reserveThread();
}

} // namespace ravel::server
