#pragma once

#include "platform/data/Value.h"

#include <QString>

class DataModule;

namespace ravel {
class ClientDataSet;
}

/// The objects awaiting approval without their window: the list of a business, the approval of an object,
/// the deletion of a new object and the relinking of an object's uses onto another of its kind.
class NewObjModel {
public:
    explicit NewObjModel(DataModule& session);

    /// Gives the list the objects awaiting approval ("dsNewObj").
    void bindList(ravel::ClientDataSet& list) const;
    /// Approves an object ("ObjID" its kind).
    void approve(const ravel::Value& id, const ravel::Value& objId) const;
    /// Deletes a new object; true when the server deleted it.
    bool remove(const ravel::Value& id, const ravel::Value& objId) const;
    /// Moves the uses of an object onto another of its selector kind; true when the server did. Nothing is
    /// sent for a kind without a relink or for the object itself.
    bool relink(quint8 kind, int id, const ravel::Value& target) const;

    /// The relink method of a selector kind; empty for another kind.
    static QString relinkMethod(quint8 kind);

private:
    DataModule& m_session;
};
