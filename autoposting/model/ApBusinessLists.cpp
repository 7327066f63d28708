/*
 * Loads what a business offers to the editors and keeps it until another business is asked for.
 * The constructor only names the providers; load() does the reading, and the public datasets and
 * fields are filled after it returns.
 */
#include "autoposting/model/ApBusinessLists.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

ApBusinessLists::ApBusinessLists(DataModule& session) : m_session(session) {
    formal.setProvider(session.rsCA, names::provider::dsFormal);
    func.setProvider(session.rsCA, names::provider::dsFunc);
    currencies.setProvider(session.rsCA, names::provider::dsCur2);
}

void ApBusinessLists::load(qint64 business) {
    if (m_loaded && m_business == business)
        return;
    // Cleared before the first read and set after the last. If a read throws halfway, the next
    // load() reads everything again, even for the same business, instead of taking a half-filled
    // set for complete.
    m_loaded = false;
    m_session.GetBsnName(Value(business), m_businessName);
    for (ClientDataSet* ds : {&formal, &func}) {
        // Closed first, so that open() reads again with the new business.
        ds->close();
        ds->setParam(QStringLiteral("@id_Bsn"), business);
        ds->open();
    }
    currencies.close();
    currencies.setParam(QStringLiteral("@FastAccess"), Value());
    currencies.setParam(QStringLiteral("@AvForPay"), true);
    currencies.setParam(QStringLiteral("@id_Bsn"), business);
    currencies.open();
    ClientDataSet ext;
    ext.setProvider(m_session.rsCA, names::provider::dsExtData_v2);
    ext.setParam(QStringLiteral("@id_Oper"), Value());
    ext.setParam(QStringLiteral("@id_business"), business);
    ext.open();
    m_extraFields.clear();
    for (ext.first(); !ext.eof(); ext.next())
        m_extraFields.append({static_cast<int>(ext.fieldByName(QStringLiteral("Type"))->value().toInt()),
                              static_cast<int>(ext.fieldByName(QStringLiteral("NumPrm"))->value().toInt()),
                              ext.fieldByName(QStringLiteral("ParName"))->value().toString()});
    m_business = business;
    m_loaded = true;
}
