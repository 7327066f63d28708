#pragma once

#include "platform/data/Value.h"

#include <QDialog>

class QPushButton;
class TfCAGroupList;

/// "Выбор категории": the counterparty group tree with OK enabled while a node is selected.
class TCAGroupSelect : public QDialog {
    Q_OBJECT
public:
    explicit TCAGroupSelect(QWidget* parent = nullptr);

    /// The tree of the business (or of every business) on the group, with the fixed nodes asked for.
    void start(const ravel::Value& group, const ravel::Value& bsn, bool showFullList, bool showNoGroup,
               bool showUndefined);
    /// The selected node's group and name.
    void takeChoice(ravel::Value& group, QString& name) const;
    void selectionChanged();

private:
    TfCAGroupList* fCAGroupList1 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};
