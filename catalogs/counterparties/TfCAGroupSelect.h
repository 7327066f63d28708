#pragma once

#include "catalogs/counterparties/model/CounterpartyListModel.h"
#include "platform/data/Value.h"

#include <QWidget>

class QLineEdit;
class QPushButton;

/// The group picker of the counterparty window: the group's name and "..." for the group chooser.
class TfCAGroupSelect : public QWidget {
    Q_OBJECT
public:
    explicit TfCAGroupSelect(QWidget* parent = nullptr);

    /// Stores the group and shows the server's name of it.
    void SetGroupId(const ravel::Value& group);
    ravel::Value GetGroupId() const { return m_group; }
    QString GetGroupName() const;
    void SetBusiness(int business) { m_business = business; }
    int business() const { return m_business; }
    /// The chooser; on a choice the group and its name are taken.
    void choose();
    /// Sets group and shown name without asking the server (a choice made elsewhere).
    void setChoice(const ravel::Value& group, const QString& name);

Q_SIGNALS:
    void groupChanged();

private:
    QLineEdit* edName = nullptr;
    QPushButton* Button1 = nullptr;
    ravel::Value m_group = -1;
    int m_business = 0;
    CounterpartyListModel m_model;
};
