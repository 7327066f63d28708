/*
 * Feeds the rate history from two lists: bind must have given them their providers before
 * openCurrencies or openHistory fills them, and both close the list first so that it is read anew
 * with the new parameters.
 */
#include "catalogs/currencies/model/RateHistModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/ClientDataSet.h"

using namespace ravel;

void RateHistModel::bind(ClientDataSet& currencies, ClientDataSet& history) const {
    currencies.setProvider(m_session.rsCA, names::provider::dsCrnNames);
    history.setProvider(m_session.rsCA, names::provider::dsRateHist);
}

void RateHistModel::openCurrencies(ClientDataSet& currencies) const {
    currencies.close();
    currencies.setParam(QStringLiteral("@FastAccess"), Value());
    currencies.setParam(QStringLiteral("@AvForPay"), Value());
    currencies.open();
}

void RateHistModel::openHistory(ClientDataSet& history, const QDate& from, const QDate& to,
                                const Value& currency) const {
    history.close();
    history.setParam(QStringLiteral("@DateFrom"), DateTime::fromQDate(from));
    // The end is the start of the following day: for 31 March it is 1 April, so rates assigned
    // during 31 March are covered.
    history.setParam(QStringLiteral("@DateTo"), DateTime::fromQDate(to.addDays(1)));
    history.setParam(QStringLiteral("@Id_Currency"), currency);
    history.setParam(QStringLiteral("@Id_business"), Value());
    history.open();
}
