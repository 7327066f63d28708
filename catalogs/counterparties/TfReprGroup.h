#pragma once

#include "catalogs/base/TfGroupTree.h"

/// The representative group tree: flat groups named through a one-line input query, no balance flag and no
/// rights check of the client (the server applies the counterparty rights).
class TfReprGroup : public TfGroupTree {
    Q_OBJECT
public:
    explicit TfReprGroup(QWidget* parent = nullptr);

protected:
    bool askNew(QString& name, bool& showInRoot, ravel::Value& parent,
                const ravel::Value& requestedParent) override;
    bool askEdit(QString& name, bool& showInRoot, ravel::Value& parent) override;
    bool checksRight() const override { return false; }
};

/// The standard one-line input query: true on OK with the text in value.
bool InputQuery(const QString& caption, const QString& prompt, QString& value);
