#pragma once

#include "catalogs/counterparties/model/CaPropData.h"
#include "core/model/ModelCheck.h"
#include "platform/data/ClientDataSet.h"

#include <QStringList>
#include <exception>

class DataModule;

/// The counterparty's own values as the properties page shows them.
struct CounterpartyFields {
    QString name;
    bool showInRoot = false;
    bool disabled = false;
    QString addr;
    QString descr;
};

/// One counterparty being created or edited, without its window: the record, its comments and contacts,
/// the OK check, the change list and the save of all three in one server transaction. TfCntrAgentProp
/// shows it; its representatives are a list window of their own.
class CounterpartyPropModel {
public:
    explicit CounterpartyPropModel(DataModule& session);
    CounterpartyPropModel(const CounterpartyPropModel&) = delete;
    CounterpartyPropModel& operator=(const CounterpartyPropModel&) = delete;

    /// Reads the counterparty (-1: a new one, not blocked, not shown in the first level) with its pages.
    void load(int id);
    int id() const { return m_id; }
    bool isNew() const { return m_id == -1; }
    /// The business of a new counterparty.
    void setBusiness(int business) { m_business = business; }
    /// The business the counterparty is in: the one given for a new one, the record's otherwise.
    int business() const;
    /// The own flag of a new counterparty; an existing one keeps its own.
    void setOwn(bool own);

    CounterpartyFields fields() const;
    /// Writes only what differs, so that an untouched value stays out of the change list.
    void setFields(const CounterpartyFields& fields);
    ravel::Value group() const;
    QString groupName() const;
    void setGroup(const ravel::Value& group, const QString& name);

    /// The OK check: a name, unique in the business (field "Name").
    ModelCheck check();
    /// What changed, one line each, the pages' lines last.
    QStringList changeList();
    /// Sends the record, the comments and the contacts in one server transaction. False after a rollback:
    /// the datasets hold the user's edits as before and failure() the error that stopped it.
    bool save();
    const std::exception_ptr& failure() const { return m_failure; }
    QString lastError() const { return CaForm::errorText(m_failure); }

    /// The items of the insert menu for the group name and a clipboard text.
    static QStringList insertItems(const QString& groupName, const QString& clipboard);
    /// The name an insert item puts into "Name".
    static QString insertItemText(const QString& caption);

    ravel::ClientDataSet cdsCAProp;
    ravel::ClientDataSet cdsCAComment;
    ravel::ClientDataSet cdsCAContact;

private:
    DataModule& m_session;
    int m_id = -1;
    int m_business = 0;
    std::exception_ptr m_failure;
};

inline const QString TxtCANameTaken =
    QStringLiteral("Контрагент с таким названием уже существует. Измените его");
