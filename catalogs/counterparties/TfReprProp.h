#pragma once

#include "catalogs/counterparties/model/ReprPropModel.h"
#include "platform/data/Value.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class CaContactsComments;

namespace ravel {
class ClientDataSet;
}

/// A representative's properties, contacts and comments, saved together in one server transaction.
class TfReprProp : public QWidget {
    Q_OBJECT
public:
    explicit TfReprProp(QWidget* parent = nullptr);

    void Load(int id);
    void SetContrAgent(const ravel::Value& counterparty);
    void PutIsJurToRecord();
    bool Validate();
    bool CheckAndConfirm();
    /// False after a rollback; the datasets then hold the user's edits as before the save.
    bool Save();
    QString GetDisplayName() const;
    int id() const { return m_model.id(); }
    const ravel::Value& counterparty() const { return m_model.counterparty(); }
    /// The counterparty the record names now.
    ravel::Value recordCounterparty() const { return m_model.recordCounterparty(); }
    void setBusiness(const ravel::Value& business) { m_model.setBusiness(business); }
    QString lastError() const { return m_model.lastError(); }
    /// The error that stopped the last Save; empty when a check of the frame refused it.
    const std::exception_ptr& failure() const { return m_failure; }
    ReprPropModel& model() { return m_model; }
    QStringList changeList();
    /// Enables the name or the three person edits for the legal-person flag.
    void applyIsJur();
    void chooseCounterparty();
    /// Puts the focus in the name.
    void focusName();

private:
    ravel::ClientDataSet* cdsReprProp = nullptr;    // the model's
    ravel::ClientDataSet* cdsReprComment = nullptr; // the model's
    ravel::ClientDataSet* cdsReprContact = nullptr; // the model's
    QTabWidget* pcCA = nullptr;
    QWidget* pnCA = nullptr;
    QLineEdit* DBEdit5 = nullptr; // counterparty
    QPushButton* BitBtn4 = nullptr;
    QComboBox* cbIsJur = nullptr;
    QLineEdit* DBEdit1 = nullptr; // name
    QPushButton* Button1 = nullptr;
    QLineEdit* DBEdit4 = nullptr; // last name
    QLineEdit* DBEdit2 = nullptr; // first name
    QLineEdit* DBEdit3 = nullptr; // middle name
    QCheckBox* cbDisabled = nullptr;
    QCheckBox* cbNeedSend = nullptr;
    QLineEdit* DBEdit6 = nullptr;  // BIK
    QLineEdit* DBEdit9 = nullptr;  // OKPO
    QLineEdit* DBEdit11 = nullptr; // INN
    QLineEdit* DBEdit12 = nullptr; // KPP
    QLineEdit* DBEdit7 = nullptr;  // bank
    QLineEdit* DBEdit8 = nullptr;  // account
    QLineEdit* DBEdit10 = nullptr; // correspondent account
    QPlainTextEdit* mmAddr = nullptr;
    QPlainTextEdit* mmDescr = nullptr;
    CaContactsComments* pages = nullptr;

    ravel::Value field(const QString& name) const { return m_model.field(name); }
    void recordToWidgets();
    void widgetsToRecord();

    ReprPropModel m_model;
    QList<std::pair<QLineEdit*, QString>> m_bindings; // an edit and its field
    QList<QLineEdit*> m_digitEdits;
    std::exception_ptr m_failure;
};

inline const QString TxtCaLegalPerson = QStringLiteral("Юридическое лицо");
inline const QString TxtCaNaturalPerson = QStringLiteral("Физическое лицо");
