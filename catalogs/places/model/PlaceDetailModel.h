#pragma once

#include "catalogs/places/model/PlaceKind.h"
#include "platform/data/Value.h"

#include <QString>
#include <QVector>

class DataModule;

/// One warehouse or manufacture as its detail form shows and sends it.
struct PlaceRecord {
    ravel::Value id = -1; // -1: a new one
    QString name;
    QString addr; // lines separated by line feeds
    ravel::Value business = -1;
    QString businessName;
    ravel::Value group; // Null: no group
    bool disabled = false;
    bool needSend = true;
    bool showInRoot = false;
};

/// A group of a business as the detail forms offer it.
struct PlaceGroup {
    qint64 id = 0;
    QString name;
};

/// The warehouse and manufacture details (twins): the stored record, the business's groups, the save
/// through one server method.
class PlaceDetailModel {
public:
    PlaceDetailModel(DataModule& session, const PlaceKind& kind) : m_session(session), m_kind(kind) {}

    /// Fills the record of an existing id from the server; false when it holds none.
    bool load(PlaceRecord& record) const;
    /// The groups of a business, in the server's order.
    QVector<PlaceGroup> groups(const ravel::Value& business) const;
    /// Saves the record and takes the id the server gives; false, with the record untouched, when the
    /// server refuses.
    bool save(PlaceRecord& record) const;
    /// The last save was refused for a name another object of the business has.
    bool nameTaken() const { return m_nameTaken; }
    const PlaceKind& kind() const { return m_kind; }

private:
    DataModule& m_session;
    const PlaceKind& m_kind;
    mutable bool m_nameTaken = false;
};

/// Whether a detail form's id names a new record.
inline bool isNewPlace(const ravel::Value& id) {
    return id.isNull() || id.toInt() == -1;
}
