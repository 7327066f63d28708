#pragma once

#include "core/model/TDocPrintParams.h"
#include "platform/data/Value.h"
#include "platform/ui/WindowMessage.h"

#include <QApplication>
#include <QPair>
#include <QVector>
#include <QWidget>
#include <memory>
#include <span>

class TDM;
namespace ravel {
class ClientDataSet;
}

namespace ravel::test {

class TestServer;

/// What the user types into the editor "ed<field>" of a document window and what its header gives back.
struct TypedField {
    const char* field;
    QString text;
    Value stored;
};

/// The window told of saved documents, standing in for the archive frame.
class DocStandIn : public WindowMessageTarget<QWidget> {
public:
    QVector<QPair<int, qint64>> messages;
    /// The ids of the WM_USER+13 messages.
    QVector<qint64> saved() const;

protected:
    void windowMessage(WindowMessage& m) override;
};

/// The server of a document window test, started once per test class: the demo catalogs, currencies,
/// users and, when asked, the document organisations; the data module logged in as admin and a ware
/// operation saved as its editor saves it.
class DocWindowFixture {
public:
    DocWindowFixture();
    ~DocWindowFixture();
    /// False when the server, the login or the operation failed.
    bool start(bool organisations);
    void stop();
    /// Logs the data module in anew as another user; false when the login failed.
    bool logInAs(const QString& login, const QString& password);

    TestServer& server() { return *m_server; }
    TDM& dm() { return *m_dm; }
    qint64 oper() const { return m_oper; }

    /// The visible window of class W, as its opener just showed it.
    template <class W> static W* shown() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* doc = qobject_cast<W*>(w); doc && doc->isVisible())
                return doc;
        return nullptr;
    }
    /// The parameters opening a new document of the operation, or the saved document `id`.
    static TDocPrintParams forOperation(qint64 oper);
    static TDocPrintParams forDocument(qint64 id);
    /// Types each text into its editor "ed<field>" of the window.
    static void typeInto(QWidget& window, std::span<const TypedField> typed);
    /// Opens a document's header or lines provider on the saved document, as a reader would.
    static void readBack(ClientDataSet& ds, const char* provider, const char* keyParam, qint64 id);

private:
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
    qint64 m_oper = -1;
};

} // namespace ravel::test
