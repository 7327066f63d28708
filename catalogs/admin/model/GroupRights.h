#pragma once

#include "platform/data/Value.h"

#include <QPair>
#include <QString>
#include <QVector>

class ObjListModel;

namespace ravel {
class ClientDataSet;
class ServerConnection;
} // namespace ravel

// The rights of a user group in a business as the group windows read and write them: the held functions
// ("dsGroupRights") and the permits ("dsPermitGetList") shown in two object lists.

/// The kinds of the permits: account, account group, counterparty, counterparty group.
inline constexpr int KindAcc = 2;
inline constexpr int KindAccGroup = 10;
inline constexpr int KindCA = 5;
inline constexpr int KindCAGroup = 6;
/// The kind sets of the two object lists.
inline constexpr quint16 AccKinds = (1u << KindAcc) | (1u << KindAccGroup);
inline constexpr quint16 CAKinds = (1u << KindCA) | (1u << KindCAGroup);
/// An object list holds at most this many objects.
inline constexpr int PermitListMax = 40;

/// A permitted object: its kind and id.
using PermitObject = QPair<int, ravel::Value>;

/// The permit field naming an object of a kind ("id_Acc", "id_Acc_Group", "id_ContrAgent", "id_CAGroup").
QString PermitField(int kind);
/// The kind the current permit row names: the last non-Null of account, account group, counterparty,
/// counterparty group; 0 for none.
int PermitKind(const ravel::ClientDataSet& permits);
/// Whether a permit of the kind goes to the accounts' list (else to the counterparties').
inline bool IsAccountKind(int kind) {
    return kind == KindAcc || kind == KindAccGroup;
}
/// The (kind, id) of every row of an object list, in list order.
QVector<QPair<int, qint64>> ListedObjects(const ObjListModel& list);
/// Opens "dsPermitGetList" of the group in the business; answers every object it names, in row order.
QVector<PermitObject> LoadPermits(ravel::ServerConnection& server, ravel::ClientDataSet& permits, int group,
                                  const ravel::Value& business);
/// Opens "dsGroupRights" of the group in the business: has 1 the held functions, 0 the others.
void OpenGroupRights(ravel::ServerConnection& server, ravel::ClientDataSet& rights, int group,
                     const ravel::Value& business, int has);
