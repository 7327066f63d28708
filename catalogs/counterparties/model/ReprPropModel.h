#pragma once

#include "catalogs/counterparties/model/CaPropData.h"
#include "core/model/ModelCheck.h"
#include "platform/data/ClientDataSet.h"

#include <QStringList>
#include <exception>

class DataModule;

/// One representative being created or edited, without its window: the record, its comments and contacts,
/// the counterparty it belongs to, the OK check, the change list and the save of all three in one server
/// transaction. TfReprProp shows it and writes the typed values into the record.
class ReprPropModel {
public:
    explicit ReprPropModel(DataModule& session);
    ReprPropModel(const ReprPropModel&) = delete;
    ReprPropModel& operator=(const ReprPropModel&) = delete;

    /// Reads the representative (-1: a new one, a legal person, not blocked, sent to remote bases) with
    /// its pages.
    void load(int id);
    int id() const { return m_id; }
    bool isNew() const { return m_id == -1; }
    const ravel::Value& business() const { return m_business; }
    void setBusiness(const ravel::Value& business) { m_business = business; }

    ravel::Value field(const QString& name) const;
    /// The counterparty the record names now.
    ravel::Value recordCounterparty() const;
    /// The counterparty the window was opened for; a new representative takes it with its name from the
    /// server. Answers the name the record holds.
    QString setContrAgent(const ravel::Value& counterparty);
    const ravel::Value& counterparty() const { return m_counterparty; }
    /// The counterparty a chooser gave.
    void chooseContrAgent(const ravel::Value& id, const QString& name);
    /// Writes the legal-person flag when it differs (or was never set).
    void setIsJur(bool legal);
    /// The name as the lists show it: a legal person's name, or the three person names each with a blank.
    QString displayName() const;

    /// The OK check: the counterparty's name (when asked), a name or a person name, unique at the
    /// counterparty (fields "CAName", "Name", "LastName").
    ModelCheck check(bool counterpartyAsked);
    /// What changed, one line each, the pages' lines last.
    QStringList changeList();
    /// Sends the record, the comments and the contacts in one server transaction. False after a rollback:
    /// the datasets hold the user's edits as before and failure() the error that stopped it.
    bool save();
    const std::exception_ptr& failure() const { return m_failure; }
    QString lastError() const { return CaForm::errorText(m_failure); }

    ravel::ClientDataSet cdsReprProp;
    ravel::ClientDataSet cdsReprComment;
    ravel::ClientDataSet cdsReprContact;

private:
    void setField(const QString& name, const ravel::Value& v);

    DataModule& m_session;
    int m_id = -1;
    ravel::Value m_counterparty;
    ravel::Value m_business;
    std::exception_ptr m_failure;
};

inline const QString TxtCaNoCAName = QStringLiteral("Не введено название контрагента.");
inline const QString TxtCaNoPersonName =
    QStringLiteral("Не введены фамилия, имя и отчество. Заполните хотя бы одно из этих полей.");
