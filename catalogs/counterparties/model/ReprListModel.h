#pragma once

#include "platform/data/Value.h"

#include <QVector>

class DataModule;

namespace ravel {
class ClientDataSet;
}

/// The representatives' list and chooser without their windows: their providers and the deletion of the
/// marked representatives.
class ReprListModel {
public:
    explicit ReprListModel(DataModule& session);

    /// Gives the list its representatives ("dsPepr").
    void bindList(ravel::ClientDataSet& list) const;
    /// Gives the chooser its representatives ("dsReprSelector").
    void bindSelector(ravel::ClientDataSet& list) const;
    /// Deletes the representatives one by one; a refusal throws and leaves the rest.
    void remove(const QVector<ravel::Value>& ids) const;

private:
    DataModule& m_session;
};
