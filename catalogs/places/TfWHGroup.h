#pragma once

#include "catalogs/base/TfGroupTree.h"

/// The warehouse group tree: flat groups named through the group name dialog.
class TfWHGroup : public TfGroupTree {
    Q_OBJECT
public:
    explicit TfWHGroup(QWidget* parent = nullptr);

protected:
    bool askNew(QString& name, bool& showInRoot, ravel::Value& parent,
                const ravel::Value& requestedParent) override;
    bool askEdit(QString& name, bool& showInRoot, ravel::Value& parent) override;
};
