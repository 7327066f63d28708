#pragma once

#include "catalogs/base/TfGroupTree.h"

/// The account group tree: nested groups, base and child groups through the account group dialog, an
/// excluded group greyed with the groups below it.
class TfAccGroup : public TfGroupTree {
    Q_OBJECT
public:
    explicit TfAccGroup(QWidget* parent = nullptr);

    void NewChExecute();

protected:
    void buildNodes(QTreeWidgetItem* parent, std::vector<std::unique_ptr<TNodeObj>>& nodes) override;
    QString caption(const TNodeObj& node) const override { return node.name; }
    bool askNew(QString& name, bool& showInRoot, ravel::Value& parent,
                const ravel::Value& requestedParent) override;
    bool askEdit(QString& name, bool& showInRoot, ravel::Value& parent) override;
    bool deleteNeedsEmpty() const override { return false; }

private:
    QMenu* pmServiceType = nullptr;

    void paintNodes();
};
