#pragma once

#include "platform/data/ClientDataSet.h"

#include <QString>
#include <QVector>

class DataModule;

/// An extra-data field of a business as the editors list it.
struct ApExtraField {
    int type = 0;
    int number = 0;
    QString name;
    int code() const { return -(type * 256 + number); }
};

/// What the condition and template editors offer from their business: its name, the two distribution
/// dictionaries ("dsFormal", "dsFunc"), the currencies ("dsCur2") and the extra-data fields
/// ("dsExtData_v2"). Read once per business: reopening an editor in the same business reads none again.
class ApBusinessLists {
public:
    explicit ApBusinessLists(DataModule& session);

    void load(qint64 business);
    const QString& businessName() const { return m_businessName; }
    ravel::ClientDataSet formal;
    ravel::ClientDataSet func;
    ravel::ClientDataSet currencies;
    const QVector<ApExtraField>& extraFields() const { return m_extraFields; }

private:
    DataModule& m_session;
    qint64 m_business = 0;
    bool m_loaded = false;
    QString m_businessName;
    QVector<ApExtraField> m_extraFields;
};
