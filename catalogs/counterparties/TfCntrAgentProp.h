#pragma once

#include "catalogs/counterparties/model/CounterpartyPropModel.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class CaContactsComments;
class TfCAGroupSelect;
class TfReprList;

/// The counterparty's properties, contacts, comments and representatives: a view over
/// CounterpartyPropModel. Edits stay local until Save sends the record, its comments and its contacts in
/// one server transaction.
class TfCntrAgentProp : public QWidget {
    Q_OBJECT
public:
    explicit TfCntrAgentProp(QWidget* parent = nullptr);
    ~TfCntrAgentProp() override;

    CounterpartyPropModel& model() { return m_model; }

    void Load(int id);
    void SetBusiness(int business);
    /// The business the window holds: the one given for a new counterparty, the record's otherwise.
    int GetBusiness() const;
    void SetIsOwn(bool own);
    void SetGroup(const ravel::Value& group);
    bool Validate();
    void PutGroupToRecord();
    bool CheckAndConfirm();
    /// False after a rollback; the datasets then hold the user's edits as before the save.
    bool Save();
    int id() const { return m_model.id(); }
    /// The text of the step that failed in the last Save.
    QString lastError() const { return m_model.lastError(); }
    /// The error that stopped the last Save.
    const std::exception_ptr& failure() const { return m_model.failure(); }

    /// The changes of an existing counterparty as the confirmation lists them.
    QStringList changeList() { return m_model.changeList(); }
    void insertName(const QString& caption);

    /// Puts the focus in the name.
    void focusName();

private:
    QTabWidget* pcCA = nullptr;
    TfCAGroupSelect* fCAGroupSelect1 = nullptr;
    QLineEdit* DBEdit1 = nullptr;
    QPushButton* Button1 = nullptr;
    QMenu* pmIns = nullptr;
    QCheckBox* DBCheckBox1 = nullptr;
    QCheckBox* cbDisabled = nullptr;
    QPlainTextEdit* DBMemo1 = nullptr;
    QPlainTextEdit* DBMemo2 = nullptr;
    CaContactsComments* pages = nullptr;
    TfReprList* fReprList1 = nullptr;

    void recordToWidgets();
    void widgetsToRecord();
    QString gridKey(const QString& grid) const;

    int m_business = 0;
    bool m_loading = false;
    bool m_layoutLoaded = false;
    CounterpartyPropModel m_model;
};
