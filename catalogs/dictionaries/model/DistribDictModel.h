#pragma once

#include "platform/data/Value.h"

#include <QString>
#include <QVector>

class DataModule;

namespace ravel {
class ClientDataSet;
}

/// What the server calls one dictionary of distributions (the formal or the functional one).
struct DistribKind {
    QString provider;   // "dsFormal"
    QString keyField;   // "id_FormalDistrib"
    QString addMethod;  // "OP_FormalDistribAdd"
    QString editMethod; // "OP_FormalDistribEdit"
    QString delMethod;  // "OP_FormalDistribDel"

    static const DistribKind& formal();
    static const DistribKind& functional();
};

/// The named distributions of one business: its list, the add or rename of one, the delete of several.
class DistribDictModel {
public:
    DistribDictModel(DataModule& session, const DistribKind& kind) : m_session(session), m_kind(kind) {}

    const DistribKind& kind() const { return m_kind; }
    /// Points the frame's list at the kind's provider on the session's connection.
    void bind(ravel::ClientDataSet& list) const;
    /// Opens the distributions of a business.
    void open(ravel::ClientDataSet& list, const ravel::Value& business) const;
    /// Adds a distribution to the business (Null id) or renames one; answers its id, Null when the server
    /// refused the name.
    ravel::Value save(const ravel::Value& id, const QString& name, const ravel::Value& business) const;
    /// The last save was refused for a name another distribution of the business has.
    bool nameTaken() const { return m_nameTaken; }
    /// Deletes each distribution; answers whether the server kept any.
    bool remove(const QVector<ravel::Value>& ids) const;

private:
    DataModule& m_session;
    const DistribKind& m_kind;
    mutable bool m_nameTaken = false;
};

/// The refusal of a distribution's name another one of the business has; "%1" the name.
inline const QString TxtDistribNameTaken =
    QStringLiteral("Распределение «%1» в этом бизнесе уже существует. Измените название");
