#pragma once

#include "catalogs/places/model/PlaceKind.h"
#include "platform/data/Value.h"

#include <QVector>

class DataModule;

namespace ravel {
class ClientDataSet;
}

/// The list of one kind of place beside its group tree: which provider the list reads and with what, where
/// an object sits, the deletes and the regrouping of the rows the user marked.
class GroupedListModel {
public:
    GroupedListModel(DataModule& session, const PlaceKind& kind) : m_session(session), m_kind(kind) {}

    const PlaceKind& kind() const { return m_kind; }
    /// Points the frame's list at the kind's provider on the session's connection.
    void bind(ravel::ClientDataSet& list) const;
    /// Opens the list of a business's group (Null: the whole list).
    void open(ravel::ClientDataSet& list, const ravel::Value& business, const ravel::Value& group) const;
    /// The business (-1 when none) and group of an object; false when the server does not place it.
    bool locate(const ravel::Value& object, ravel::Value& business, ravel::Value& group) const;
    /// Deletes each object; answers how many the server kept.
    int remove(const QVector<ravel::Value>& ids) const;
    /// Puts each object into the chosen group (one of none or below: no group); answers how many the server
    /// refused.
    int regroup(const QVector<ravel::Value>& ids, const ravel::Value& chosenGroup) const;

private:
    DataModule& m_session;
    const PlaceKind& m_kind;
};
