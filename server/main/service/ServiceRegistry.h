#pragma once

#include "platform/data/DataPacket.h"
#include "server/main/service/CaselessName.h"
#include "server/main/service/access/Access.h"

#include <QHash>
#include <QString>
#include <functional>

namespace ravel::server {

class Session;
class Statement;

/// Receives a provider's answer: the field list once, then the rows one by one.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void fields(const QVector<FieldDef>& fields) = 0;
    virtual void row(const Row& row) = 0;
    /// Every row of a cursor, each cell as wireValue makes it of its field's type (column verColumn as
    /// versionBytes; -1: none). A sink that can write cells straight from the cursor overrides it.
    virtual void rows(Statement& st, const QVector<FieldDef>& fields, int verColumn);
};

struct MethodDef {
    QString name;
    int minArgs = 0;
    int maxArgs = 0;            // -1: any number
    bool beforeLogin = false;   // callable on a connection that has not logged in
    bool ownTransaction = true; // undeclared methods only: run inside an all-or-nothing bracket
    std::function<Value(Session&, QVector<Value>&)> handler;
    /// The rights, business and lock the session enforces before the handler runs.
    Access access;
    /// A declared write that judges what it is sent before it changes anything (a batch of an import): inside
    /// a held transaction it runs without a savepoint of its own, whose journal SQLite walks after each
    /// statement that fires triggers. Should it fail after its first change all the same, the session rolls
    /// the held transaction back whole and the client owes its levels, so nothing of the call stays. As an
    /// item of a batch request it never rolls the held transaction back whole: inside a level the batch
    /// began, whose stop ends that level, it runs without a savepoint like every item; otherwise it keeps
    /// its savepoint.
    bool judgesBeforeWriting = false;
};

struct ProviderDef {
    QString name;
    std::function<void(Session&, Params&, RowSink&)> open;
    /// Empty for read-only providers; a packet sent to one is refused.
    std::function<ApplyResult(Session&, const Params&, const ChangePacket&)> apply;
    /// What applying a packet needs (opening is a read whose rows the provider's SQL limits).
    Access applyAccess;
    /// What opening needs beyond a login, when declared (Access::read with funcs); checked before open.
    Access openAccess;
    /// An open that writes when this answers true for its parameters (the balance closing its period): it
    /// runs as a write, through the write gate in a transaction of its own (a savepoint inside a held one).
    std::function<bool(const Params&)> writes;
};

/// The providers and methods of one server object ("svc_Dict.Dic", "UNFilterApp.UnFilter").
/// Names are looked up without regard to case, as late binding did.
class ServiceRegistry {
public:
    explicit ServiceRegistry(QString objectName) : m_objectName(std::move(objectName)) {}
    const QString& objectName() const { return m_objectName; }

    void addMethod(MethodDef def);
    void addProvider(ProviderDef def);
    /// Puts def in place of the method of the same name (tests stand in for a misbehaving server).
    void replaceMethod(MethodDef def);
    const MethodDef* method(const QString& name) const;
    const ProviderDef* provider(const QString& name) const;
    QStringList methodNames() const;
    QStringList providerNames() const;

private:
    QString m_objectName;
    QHash<CaselessName, MethodDef> m_methods;
    QHash<CaselessName, ProviderDef> m_providers;
};

} // namespace ravel::server
