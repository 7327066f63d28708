#pragma once

#include "core/model/DocOrgChoice.h"
#include "core/settings/KeptPlacement.h"

#include <QDialog>

class QPushButton;
class TfDocOrg;

/// "Выбор организации": the organisation list of a business with OK, which picks the current one.
class TSelectorDocOrg : public QDialog {
    Q_OBJECT
public:
    explicit TSelectorDocOrg(QWidget* parent = nullptr);
    TfDocOrg& orgs() const { return *fDocOrg1; }

private:
    void fDocOrg1DataSource1DataChange();

    TfDocOrg* fDocOrg1 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    KeptPlacement m_placement;
};

/// Shows the organisations of business on choice.id (the first row when it is not listed); true on OK,
/// choice then holding the chosen organisation.
bool SelectDocOrg(QWidget* owner, qint64 business, DocOrgChoice& choice);
