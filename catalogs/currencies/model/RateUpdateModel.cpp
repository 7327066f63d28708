/*
 * Brings together the currencies of a business and the rates published on its sources' pages, then
 * saves the ticked differences. load builds the rows, readRates adds texts, new rates and rows for
 * unknown ISO codes, and save sends what is ticked in one transaction. A Null Id_Currency marks a
 * row the business lacks, and it decides both how a page fills the row and which server method
 * saves it. load comes before readRates, which looks up each known currency's source in the data
 * set that load opened.
 */
#include "catalogs/currencies/model/RateUpdateModel.h"

#include "catalogs/currencies/model/CrnTexts.h"
#include "catalogs/currencies/model/TURLParser.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTrans.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/data/NumberParser.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

bool TRate::HasNewRate() const {
    if (NewRate.isNull())
        return false;
    // The tolerance keeps rounding noise of floating-point arithmetic from counting as a change; a
    // currency that has no rate yet takes whatever new one there is.
    return Rate.isNull() || qAbs(NewRate.toDouble() - Rate.toDouble()) > 1e-9;
}

RateUpdateModel::RateUpdateModel(DataModule& session) : m_session(session) {
    m_cdsRates.setProvider(m_session.rsCA, names::provider::dsRates2);
    m_cdsUrl.setProvider(m_session.rsCA, names::provider::dsUrl2);
}

void RateUpdateModel::load(const Value& business) {
    // This destroys the rows, so references obtained from row() do not survive a load.
    m_rows.clear();
    m_cdsRates.close();
    m_cdsRates.setParam(QStringLiteral("@id_Bsn"), business);
    m_cdsRates.open();
    for (m_cdsRates.first(); !m_cdsRates.eof(); m_cdsRates.next()) {
        auto r = std::make_unique<TRate>();
        r->Id_Currency = m_cdsRates.fieldByName(QStringLiteral("Id_Currency"))->value();
        r->Name = m_cdsRates.fieldByName(QStringLiteral("Name"))->asString();
        r->ShortName = m_cdsRates.fieldByName(QStringLiteral("ShortName"))->asString();
        // Stored trimmed and in upper case because rowOfISO normalises just its argument and then
        // compares for equality.
        r->ISOCode = m_cdsRates.fieldByName(QStringLiteral("ISOCode"))->asString().trimmed().toUpper();
        r->NumberCode = m_cdsRates.fieldByName(QStringLiteral("NumberCode"))->asString();
        r->Units = m_cdsRates.fieldByName(QStringLiteral("Value"))->asInteger();
        r->Rate = m_cdsRates.fieldByName(QStringLiteral("Rate"))->value();
        r->FastAccess = m_cdsRates.fieldByName(QStringLiteral("FastAccess"))->asBoolean();
        r->AvForPay = m_cdsRates.fieldByName(QStringLiteral("AvForPay"))->asBoolean();
        m_rows.push_back(std::move(r));
    }
}

// A page row names its currency by the exact ISO code: a short or empty code must not take the rate of
// the first code that merely contains it.
int RateUpdateModel::rowOfISO(const QString& iso) const {
    const QString key = iso.trimmed().toUpper();
    if (key.isEmpty())
        return -1;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->ISOCode == key)
            return static_cast<int>(i);
    return -1;
}

void RateUpdateModel::readRates(const Value& bsn) {
    QStringList sources;
    // The texts are collected again from all sources, so a second read does not append to those of
    // the first.
    for (auto& r : m_rows)
        r->Texts.clear();
    TURLParser parser;
    try {
        m_cdsUrl.close();
        m_cdsUrl.setParam(QStringLiteral("@id_Bsn"), bsn);
        m_cdsUrl.open();
        for (m_cdsUrl.first(); !m_cdsUrl.eof(); m_cdsUrl.next()) {
            const QString name = m_cdsUrl.fieldByName(QStringLiteral("Name"))->asString();
            const Value idUrl = m_cdsUrl.fieldByName(QStringLiteral("Id_URL"))->value();
            auto col = [this](const char* field) {
                // Stored columns count from 1 and cells from 0. A column left at 0 becomes -1 and
                // is refused by the range check below.
                return static_cast<int>(m_cdsUrl.fieldByName(QLatin1String(field))->asInteger()) - 1;
            };
            const int cName = col("ColName"), cIso = col("ColISO"), cCode = col("ColCode"),
                      cRate = col("ColRate"), cPieces = col("ColPieces");
            if (!parser.Load(m_cdsUrl.fieldByName(QStringLiteral("URL"))->asString()))
                throw Error(crn::TxtPageLoadError + name);
            const TTableGrid table = parser.GetTable(
                static_cast<int>(m_cdsUrl.fieldByName(QStringLiteral("UseTable"))->asInteger()));
            if (!table)
                throw Error(crn::TxtPageParseError + name);
            // The grid is rectangular, so checking the columns against the first row covers the
            // others too; an empty table has width 0 and fails for any column.
            const int width = table->isEmpty() ? 0 : static_cast<int>(table->first().size());
            for (int c : {cName, cIso, cCode, cRate, cPieces})
                if (c < 0 || c >= width)
                    throw Error(crn::TxtPageParseError + name);
            sources << name;
            // Row 0 is skipped as the table's heading.
            for (int i = 1; i < table->size(); ++i) {
                const QStringList& cells = table->at(i);
                const QString iso = cells.at(cIso).trimmed().toUpper();
                if (iso.isEmpty())
                    continue;
                int at = rowOfISO(iso);
                if (at < 0) {
                    // The new row is found by its ISO code from now on, so a later page row with
                    // the same code fills it again instead of adding a second one. The rows are
                    // held by pointer, so growing the vector does not move existing ones.
                    m_rows.push_back(std::make_unique<TRate>());
                    at = rowCount() - 1;
                }
                TRate& r = row(at);
                r.Texts << cells.at(cRate);
                // Pages group large unit counts ("10 000"); a cell that is no number counts as none.
                qint64 units = 0;
                // The status is not needed here: units starts at 0, and the code below takes 0 as
                // no count given.
                NumberParser().readInteger(cells.at(cPieces), &units);
                // A rate cell that is no number counts as none.
                double pageRate = 0;
                if (NumberParser().readDouble(cells.at(cRate), &pageRate) != NumberParser::Status::Number)
                    pageRate = 0;
                if (!r.Id_Currency.isNull()) {
                    // Moves the data set to this currency so that its id_URL can be compared: a
                    // source the currency is not assigned to adds its text but leaves the new rate
                    // alone.
                    m_cdsRates.locate(QStringLiteral("Id_Currency"), {r.Id_Currency});
                    // A page quoting 250 for 10 units, for a currency kept in units of 1, gives
                    // 250 * 1 / 10 = 25. With equal or unknown units the page's rate is taken as
                    // it stands.
                    if (m_cdsRates.fieldByName(QStringLiteral("id_URL"))->value().toInt() == idUrl.toInt() &&
                        pageRate > 0)
                        // The page may quote another number of units than the currency keeps.
                        r.NewRate = units > 0 && units != r.Units ? pageRate * r.Units / units : pageRate;
                } else {
                    r.Name = cells.at(cName);
                    r.ShortName = cells.at(cIso);
                    r.ISOCode = iso;
                    r.NumberCode = cells.at(cCode);
                    r.Units = units;
                    // Null rather than 0, so that HasNewRate is false and a row without a usable
                    // rate is not saved.
                    r.NewRate = pageRate > 0 ? Value(pageRate) : Value();
                }
            }
        }
    } catch (...) {
        // The names gathered so far are kept, then the same exception goes on with its type
        // intact, so the caller can still tell a refused download from other errors.
        m_sources = sources;
        throw;
    }
    m_sources = sources;
}

bool RateUpdateModel::anyToSave() const {
    for (const auto& r : m_rows)
        if (r->Checked && r->HasNewRate())
            return true;
    return false;
}

bool RateUpdateModel::save(const Value& bsn) {
    // The outcome of the previous save is cleared first, so error, failure and failedRow describe
    // this one.
    m_error.clear();
    m_failure = nullptr;
    m_failedRow = -1;
    // The ids of added currencies count only once the whole transaction is committed.
    std::vector<std::pair<TRate*, Value>> added;
    try {
        ServerTransGuard trans(m_session.rsCA);
        for (size_t i = 0; i < m_rows.size(); ++i) {
            TRate& r = *m_rows[i];
            if (!r.Checked || !r.HasNewRate())
                continue;
            // Set before the server call, so both a refusal and an exception point at the row
            // being sent.
            m_failedRow = static_cast<int>(i);
            if (!r.Id_Currency.isNull()) {
                // The business names whose rate of a shared currency this is.
                QVector<Value> args{r.Id_Currency, r.NewRate.toDouble(), bsn};
                if (m_session.rsCA->call(names::method::CurrencyEditRate, args).toInt() != 1) {
                    m_error = crn::TxtRateRefused.arg(r.Name);
                    return false;
                }
            } else {
                // In the argument order of CurrencyPropModel::save this adds the currency without
                // fast access, allowed for payment and with no rate source.
                QVector<Value> args{r.Name,  r.ShortName,          r.ISOCode, r.NumberCode, false,
                                    r.Units, r.NewRate.toDouble(), true,      Value(),      bsn};
                const Value id = m_session.rsCA->call(names::method::CurrencyAdd_2, args);
                if (id.isNull() || id.toInt() <= 0) {
                    m_error = crn::TxtCurrencyRefused.arg(r.Name);
                    return false;
                }
                // The plain pointer stays valid because no row is added or removed during the
                // save.
                added.emplace_back(&r, id);
            }
        }
        // By now the rows have been accepted, so an error from Commit itself must not be blamed on
        // the last one.
        m_failedRow = -1;
        trans.Commit();
    } catch (const Error& e) {
        // The guard has left its scope by the time this runs. The message is kept for display and
        // the exception itself for a caller that needs its type.
        m_error = crn::TxtRatesNotSaved + e.message();
        m_failure = std::current_exception();
        return false;
    }
    // With its id set, an added row is a known currency, and a later save edits its rate instead
    // of adding it twice.
    for (auto& [r, id] : added)
        r->Id_Currency = id;
    return true;
}
