#pragma once

#include "platform/data/Value.h"

#include <QString>
#include <QVector>

class DataModule;

namespace ravel {
class ClientDataSet;
}

/// One extra-data parameter of a business.
struct TEDP {
    qint64 id = 0;
    int type = 0;
    int number = 0;
    QString name;
    bool passedOn = false;
};

/// The extra-data parameters of a business: their list, the rename of one, the order of the visible ones.
/// Every change goes through "OP_Oper_ExtDataNamesEdit".
class ExtDataModel {
public:
    explicit ExtDataModel(DataModule& session) : m_session(session) {}

    /// Points the frame's list at "dsExtDataDict".
    void bind(ravel::ClientDataSet& list) const;
    /// Opens every parameter of a business.
    void open(ravel::ClientDataSet& list, const ravel::Value& business) const;
    /// Names, shows or hides and passes on one parameter, keeping its place; false when the server refused.
    bool edit(const TEDP& param, const ravel::Value& business, bool visible) const;
    /// The visible parameters of a business in their order.
    QVector<TEDP> visibleParams(const ravel::Value& business) const;
    /// Gives the parameters their places in one server transaction; false, with nothing stored, when the
    /// server refused one.
    bool saveOrder(const ravel::Value& business, const QVector<TEDP>& inOrder) const;

private:
    DataModule& m_session;
};
