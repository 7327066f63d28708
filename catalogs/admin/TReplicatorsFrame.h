#pragma once

#include "catalogs/admin/model/ReplicatorModel.h"
#include "catalogs/base/TCatalogFrame.h"

/// The replicators, blocked ones grey and struck out, with add, edit and delete.
class TReplicatorsFrame : public TCatalogFrame {
    Q_OBJECT
public:
    explicit TReplicatorsFrame(QWidget* parent = nullptr);

    /// A Null business keeps the list's design value "-1" (every replicator).
    void Init(const ravel::Value& business);
    void AddExecute() override;
    void EditExecute() override;
    void DelExecute() override;

private:
    ReplicatorModel m_model;
};
