#pragma once

#include "catalogs/base/TfGroupTree.h"

/// The manufacture group tree: flat groups named through the group name dialog.
class TfMNGroup : public TfGroupTree {
    Q_OBJECT
public:
    explicit TfMNGroup(QWidget* parent = nullptr);

protected:
    bool askNew(QString& name, bool& showInRoot, ravel::Value& parent,
                const ravel::Value& requestedParent) override;
    bool askEdit(QString& name, bool& showInRoot, ravel::Value& parent) override;
};
