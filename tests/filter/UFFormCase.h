#pragma once

#include "platform/data/RowTable.h"
#include "platform/data/Value.h"
#include "platform/ui/DialogService.h"
#include "server/db/demo/DemoSeed.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

class QTemporaryDir;
class QTreeWidget;
class QTreeWidgetItem;
class TDM;
class TUFForm;

namespace ravel {
class ClientDataSet;
class ServerConnection;
namespace test {
class TestServer;
}
} // namespace ravel

namespace filterwin {

inline constexpr int Univ = 1;

// Nodes of the operations' universe as the object tree shows them.
inline const QStringList PathCA{"Операция", "Контрагент"};
inline const QStringList PathCAName{"Операция", "Контрагент", "Название"};
inline const QStringList PathDate{"Операция", "Дата"};
inline const QStringList PathSumm{"Операция", "Сумма"};
inline const QStringList PathVisa{"Операция", "Виза", "Завизирована"};
inline const QStringList PathIdOper{"Операция", "Код операции"};

QTreeWidgetItem* findNode(QTreeWidget& view, const QStringList& path);

/// The property selector's next run picks the node at path.
void pickProperty(ravel::ModalScript& modal, const QStringList& path);

/// A condition as a user makes it in the conditions dialog: the tree's node, the kind, the first value.
struct Cond {
    QStringList path;
    int code = 0;
    QString par1;
};

/// The conditions dialog's next run: every condition it holds goes, these are added from the tree, and
/// "OK" (or "Закрыть") closes it.
void conditionsDialog(ravel::ModalScript& modal, const QVector<Cond>& conds, bool ok = true);

/// "id" or "id/m" per archive row of a dataset, sorted.
QStringList rowIds(ravel::ClientDataSet& ds);

/// The filter windows open now.
QList<TUFForm*> openForms();

/// One case of the filter window's tests: a user store of its own, a fresh server with the demo operations,
/// the administrator logged in on both objects; stopping closes every filter window and the list.
class UFFormCase {
public:
    UFFormCase();
    ~UFFormCase();

    bool start();
    void stop();

    ravel::test::TestServer& server() const { return *m_server; }
    TDM& dm() const { return *m_dm; }

    /// ShowUFForm as the main window calls it, on the session's filter connection or the one given.
    TUFForm* open(qint64 filterId = -1, bool copy = false, ravel::ServerConnection* connection = nullptr);
    /// The business through the window's selector.
    void chooseBusiness(TUFForm& form, qint64 business = ravel::server::DemoSeed::TradeBusinessId);
    /// The general conditions, or a new set, through the conditions dialog.
    void setGeneral(TUFForm& form, const QVector<Cond>& conds);
    void newSet(TUFForm& form, const QVector<Cond>& conds);
    /// A saved filter of one general condition, "Сумма" below the limit.
    qint64 savedFilter(const QString& name, const QString& limit = QStringLiteral("5"));

    /// The rows of the archive rows a of the trade business matching the condition, as rowIds writes them.
    QStringList handWritten(const QString& condition) const;
    QVector<ravel::Row> query(const QString& sql) const;
    /// Every row the server keeps of a filter, as text.
    QStringList storedFilter(qint64 id) const;

private:
    std::unique_ptr<QTemporaryDir> m_store;
    std::unique_ptr<ravel::test::TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
};

} // namespace filterwin
