#pragma once

#include "costing/categories/model/CRepCatV2Model.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

/// "Раздел": a category of the second version's report with its parent, value, own object, counterparty,
/// distribution conditions and plan.
class TCRepCat_v2 : public QDialog {
    Q_OBJECT
public:
    explicit TCRepCat_v2(QWidget* parent = nullptr);
    CRepCatV2Model& model() { return m_model; }
    void LoadCat(qint64 category, qint64 variant, bool isCat, qint64 parent);

private:
    void showCategory();
    void fillLookup(QComboBox* combo, ravel::ClientDataSet& ds, const QString& key, const ravel::Value& id);
    void setModelField(const QString& field, const ravel::Value& v);
    void chooseParent();
    void chooseAccount();
    void chooseCounterparty();
    void onOk();

    CRepCatV2Model m_model;
    QLineEdit* edPName = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QLineEdit* DBEdit1 = nullptr;
    QLineEdit* DBEdit2 = nullptr;
    QLineEdit* edSrcName = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QLineEdit* edCA = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QComboBox* cbFormal = nullptr;
    QComboBox* lcFormalDistrib = nullptr;
    QComboBox* cbFunc = nullptr;
    QComboBox* lcFuncDistrib = nullptr;
    QLineEdit* DBEdit3 = nullptr;
    bool m_filling = false;
};

/// The modal editor of a second-version category: -1 creates one in the variant, under parent when it is
/// above 0; true when saved, category then holding its id.
bool EditCRepCat_v2(qint64& category, qint64 variant, bool isCat, qint64 parent);
