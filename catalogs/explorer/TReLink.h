#pragma once

#include "catalogs/explorer/model/NewObjModel.h"
#include "core/model/TSelectedObj.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

/// "Переназначение": the object being corrected and the object its uses are to move to.
class TReLink : public QDialog {
    Q_OBJECT
public:
    TReLink(int id, const QString& name, quint8 kind, QWidget* parent = nullptr);

    /// "...": the universal selector over the user's businesses, limited to the kind.
    void chooseTarget();
    /// After OK: the server's relink when another object was chosen.
    bool relink();
    const TSelectedObj& selected() const { return m_obj; }

private:
    QLineEdit* Edit2 = nullptr;
    QLineEdit* edNew = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    NewObjModel m_model;
    int m_id;
    quint8 m_kind;
    TSelectedObj m_obj;
};
