/*
 * Raises the process's open-file limit and lowers wanted connection counts to what a limit can
 * carry, a negative one meaning no known bound.
 */
#include "server/app/DescriptorBudget.h"

#include <sys/resource.h>

namespace ravel::server {

qint64 DescriptorBudget::raiseLimit() {
    rlimit rl{};
    if (getrlimit(RLIMIT_NOFILE, &rl) != 0)
        return -1;
    if (rl.rlim_cur < rl.rlim_max) {
        rlimit raised = rl;
        raised.rlim_cur = rl.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            rl = raised;
    }
    if (rl.rlim_cur == RLIM_INFINITY)
        return -1;
    return static_cast<qint64>(rl.rlim_cur);
}

int DescriptorBudget::sessionCap(int wanted, qint64 descriptorLimit) {
    if (descriptorLimit < 0)
        return qMax(1, wanted);
    // A limit of 1024 leaves 960, so 160 sessions fit; a limit under the reserve gives 0 or less
    // and ends as 1.
    const qint64 fits = (descriptorLimit - Reserve) / PerSession;
    return static_cast<int>(qMax<qint64>(1, qMin<qint64>(wanted, fits)));
}

int DescriptorBudget::preLoginCap(int wanted, qint64 descriptorLimit) {
    if (descriptorLimit < 0)
        return qMax(1, wanted);
    const qint64 fits = (descriptorLimit - Reserve) / 4;
    return static_cast<int>(qMax<qint64>(1, qMin<qint64>(wanted, fits)));
}

} // namespace ravel::server
