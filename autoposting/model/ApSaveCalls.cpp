/*
 * Reads and saves single records over a server connection and turns unusable answers into errors
 * with a user text. A record read can go alone or with others: ask() leaves a ticket for a pending
 * request, readTogether() leaves rows or a refusal, and take() uses what it finds or reads the
 * provider at once. Values are picked out after take() has filled the packet.
 */
#include "autoposting/model/ApSaveCalls.h"

#include "autoposting/model/ApTexts.h"
#include "core/model/ServerTransBatch.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSetError.h"
#include "platform/data/Error.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

qint64 ApCallForNewId(ServerConnection* c, const QString& method, QVector<Value>& args) {
    const Value answer = c->call(method, args);
    // Just a positive number counts as an id: an answer of 17 is returned, while 0 or -1 raises
    // the save failure.
    if (!answer.isNumeric() || answer.toInt() <= 0)
        throw Error(aptext::SaveFailed);
    return answer.toInt();
}

void ApThrowBatchError(const ServerTransBatch& batch) {
    const QString text = batch.ErrorText();
    throw Error(text.isEmpty() ? aptext::SaveFailed : text);
}

void ApAskRecord(ClientDataSet& rows, ServerConnection* c, const QString& provider, const QString& param,
                 const Value& id) {
    rows.setProvider(c, provider);
    rows.setParam(param, id);
    rows.prefetch();
}

void ApOpenRecord(ClientDataSet& rows, ServerConnection* c, const QString& provider, const QString& param,
                  const Value& id, const QString& what) {
    rows.setProvider(c, provider);
    rows.setParam(param, id);
    rows.open();
    if (rows.isEmpty())
        throw Error(aptext::LoadFailed.arg(what));
}

ApRecordRead::ApRecordRead(ServerConnection* c, QString provider, const QString& param, const Value& id)
    : m_connection(c), m_provider(std::move(provider)) {
    setParam(m_params, param, id);
}

ApRecordRead::~ApRecordRead() {
    // A ticket of 0 means nothing is pending; any other belongs to an answer nobody took.
    if (m_ticket)
        m_connection->dropOpen(m_ticket);
}

void ApRecordRead::readTogether(std::initializer_list<ApRecordRead*> reads) {
    std::vector<net::Request> items;
    items.reserve(reads.size());
    // Answers are matched to reads by position, so this loop and the one below must walk the list
    // in the same order.
    for (const ApRecordRead* read : reads)
        items.push_back(net::openRequest(read->m_provider, read->m_params));
    // The first read is dereferenced here, so the list must not be empty.
    std::vector<net::Reply> answers = (*reads.begin())->m_connection->batch(std::move(items));
    size_t at = 0;
    // A read the batch stopped before is read alone when taken.
    for (ApRecordRead* read : reads) {
        if (at == answers.size())
            break;
        net::Reply& answer = answers[at++];
        // The batch's answer replaces one asked for earlier; a read the batch did not reach keeps
        // its ticket for take().
        if (read->m_ticket)
            read->m_connection->dropOpen(std::exchange(read->m_ticket, 0));
        if (answer.kind == net::Reply::Kind::Error) {
            // Kept rather than thrown, so the remaining reads still get their answers.
            read->m_refusal.emplace(answer.errorClass, answer.errorMessage);
            continue;
        }
        read->m_packet.fields = std::move(answer.fields);
        read->m_packet.rows = std::move(answer.rows);
        for (const Param& p : answer.params)
            setParam(read->m_params, p.name, p.value);
        read->m_read = true;
    }
}

void ApRecordRead::ask() {
    if (m_ticket)
        m_connection->dropOpen(m_ticket);
    m_ticket = m_connection->sendOpen(m_provider, m_params);
}

void ApRecordRead::take(const QString& what) {
    if (m_refusal) {
        const ServerError refusal = *m_refusal;
        // Cleared before the throw, so a further take() reads again instead of repeating this
        // error.
        m_refusal.reset();
        throw refusal;
    }
    const quint64 ticket = std::exchange(m_ticket, 0);
    // Rows from readTogether() are used once; without them the pending answer is taken, and with
    // no ticket or a failed takeOpen the provider is read now.
    if (!std::exchange(m_read, false) && (!ticket || !m_connection->takeOpen(ticket, m_packet, m_params)))
        m_packet = m_connection->openProvider(m_provider, m_params);
    if (!what.isEmpty() && m_packet.rows.size() == 0)
        throw Error(aptext::LoadFailed.arg(what));
}

int ApRecordRead::column(QLatin1String name) const {
    // The server spells its fields as the models ask for them: the caseless match is the fallback.
    for (int i = 0; i < m_packet.fields.size(); ++i)
        if (m_packet.fields[i].name == name)
            return i;
    for (int i = 0; i < m_packet.fields.size(); ++i)
        if (m_packet.fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    throw DataSetError(QStringLiteral("Поле «%1» не найдено").arg(name));
}

Value ApRecordRead::value(qsizetype row, int column) const {
    // The column indexes the fields directly, so it must be one that column() returned.
    return coerceToField(m_packet.rows.value(row, column), m_packet.fields[column].type);
}
