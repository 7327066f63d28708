/*
 * Prepares a seeded test server, a logged-in data module and one saved ware operation, and helps
 * tests drive document windows against them. start() must succeed before the other members that
 * reach the server or module are used.
 */
#include "tests/documents/DocWindowFixture.h"

#include "core/TDM.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/ServerConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/documents/DocWareOperation.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"

#include <QLineEdit>

namespace ravel::test {

// Keeps arrival order and repeats: two WM_USER+13 messages with id 7 give {7, 7}, so a double
// notification stays visible.
QVector<qint64> DocStandIn::saved() const {
    QVector<qint64> ids;
    for (const auto& [message, id] : messages)
        if (message == WM_USER + 13)
            ids.append(id);
    return ids;
}

void DocStandIn::windowMessage(WindowMessage& m) {
    messages.append({m.message(), m.wParam()});
}

DocWindowFixture::DocWindowFixture() = default;

DocWindowFixture::~DocWindowFixture() {
    stop();
}

bool DocWindowFixture::start(bool organisations) {
    m_server = std::make_unique<TestServer>();
    {
        // The block destroys this Database object before the data module is created and logs in.
        server::Database db;
        db.open(m_server->dbPath());
        server::DemoSeed::seedCatalogs(db);
        server::DemoSeed::seedCurrencies(db);
        server::DemoSeed::seedAdmin(db);
        if (organisations)
            server::DemoSeed::seedDocuments(db);
    }
    m_dm = std::make_unique<TDM>();
    if (!logIn(*m_dm, *m_server, QStringLiteral("admin"), QStringLiteral("admin")))
        return false;
    // Needs the login above, as the operation is saved through DM.
    m_oper = SaveDocWareOperation(*m_server);
    return m_oper > 0;
}

void DocWindowFixture::stop() {
    // The module goes before the server it is logged in to. Resetting empty pointers does nothing,
    // so the destructor may repeat an explicit stop().
    m_dm.reset();
    m_server.reset();
}

void DocWindowFixture::readBack(ClientDataSet& ds, const char* provider, const char* keyParam, qint64 id) {
    ds.setProvider(DM->rsCA, QString::fromLatin1(provider));
    ds.setParam(QString::fromLatin1(keyParam), Value(id));
    ds.open();
}

TDocPrintParams DocWindowFixture::forOperation(qint64 oper) {
    TDocPrintParams p;
    p.id_Oper = static_cast<int>(oper);
    return p;
}

TDocPrintParams DocWindowFixture::forDocument(qint64 id) {
    TDocPrintParams p;
    p.id_Doc = static_cast<int>(id);
    return p;
}

void DocWindowFixture::typeInto(QWidget& window, std::span<const TypedField> typed) {
    // Field "Num" addresses the editor "edNum". setText replaces the whole text and emits
    // textChanged, but not textEdited.
    for (const TypedField& t : typed)
        child<QLineEdit>(&window, QByteArray(QByteArray("ed") + t.field).constData())->setText(t.text);
}

bool DocWindowFixture::logInAs(const QString& login, const QString& password) {
    // Assigning make_unique directly would construct the second TDM while the first still lived.
    // The server and the saved operation stay.
    m_dm.reset();
    m_dm = std::make_unique<TDM>();
    return logIn(*m_dm, *m_server, login, password);
}

} // namespace ravel::test
