#pragma once

#include "archive/TArc.h"
#include "core/TDM.h"
#include "core/model/OptionFlags.h"
#include "platform/settings/UserStore.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestServer.h"

#include <QTemporaryDir>
#include <memory>

namespace ravel::test {

/// One case of an archive window test that keeps layouts: a user store of the case's own, a fresh server
/// with the demo operations, the default options and the administrator logged in. Dropped with the archive
/// window first, so that the window saves into the case's store.
class ArcStoreCase {
public:
    bool start() {
        m_dir = std::make_unique<QTemporaryDir>();
        UserStore::setCurrentDirectory(m_dir->path());
        m_server = std::make_unique<TestServer>();
        seedOperations(*m_server);
        m_dm = std::make_unique<TDM>();
        const bool in = logIn(*m_dm, *m_server, "admin", "admin");
        Options() = OptionFlags{};
        return in;
    }
    void stop() {
        delete TArc::instance();
        m_dm.reset();
        m_server.reset();
        UserStore::setCurrentDirectory(QString());
        m_dir.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
};

} // namespace ravel::test
