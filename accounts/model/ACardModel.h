#pragma once

#include "accounts/model/CardRequest.h"
#include "accounts/model/CardRuns.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Value.h"

#include <QDate>
#include <QString>
#include <QVector>

class DataModule;

/// What one request of the first account card asks: the account, the whole days of the period, the
/// currency (Null: all) and the additional information shown (Null: none). The settlements ask for the
/// counterparty instead (or its representative) and whether ware lines are listed one by one ("@Det").
struct ACardParams {
    ravel::Value id_Acc;
    ravel::Value id_ContrAgent;
    ravel::Value id_Repr;
    bool det = false;
    QDate dateFrom;
    QDate dateTo;
    ravel::Value id_Currency;
    ravel::Value doc;
};

/// An item of the card's "Доп. инф." list: its text and the value sent as "@DOC".
struct ACardDocItem {
    QString text;
    ravel::Value value;
};

/// The first account card over "dsACard" (or the first settlements over "dsBalanceBy"): one row per
/// operation or text row as the server orders them, the owner's business, currencies and
/// additional-information items, and the groups of rate differences and of equal numbers.
class ACardModel {
public:
    explicit ACardModel(DataModule& session, CardOwnerKind kind = CardOwnerKind::Account);

    CardOwnerKind kind() const { return m_kind; }
    /// Opens the result for the parameters; with no owner nothing is asked and the result is closed.
    void load(const ACardParams& params);
    const ACardParams& params() const { return m_params; }
    ravel::ClientDataSet& rows() { return m_rows; }
    bool hasResult() const { return m_rows.active(); }
    /// The owner's name and business; false for one the user does not see.
    bool ownerInfo(qint64 id, QString* name, ravel::Value* business) {
        return CardOwnerInfo(m_session, m_kind, id, name, business);
    }
    /// The user's only owner of the card's kind ("ReadOneObj"): its id and name.
    bool singleOwner(ravel::Value* id, QString* name, QString* businessName = nullptr) {
        return CardSingleOwner(m_session, m_kind, id, name, businessName);
    }
    /// From the first row: the account's (counterparty's) name, its currency's name and its business (Null
    /// without rows).
    QString accountName() const { return m_accountName; }
    QString currencyName() const { return m_currencyName; }
    ravel::Value resultBusiness() const { return m_resultBusiness; }
    /// The print title: the account and its currency.
    QString printTitle() const;

    /// Reads the business's currencies and its text extra-data items; false (nothing read) when the
    /// business is Null or the current one.
    bool setBusiness(const ravel::Value& business);
    ravel::ClientDataSet& currencies() { return m_currencies; }
    /// The additional-information items, sorted by text ignoring case, the empty item first.
    const QVector<ACardDocItem>& docItems() const { return m_docItems; }
    /// The first item of the value; -1 for Null or a value no item has.
    int docIndexOf(const ravel::Value& value) const;

    /// Whether the row (from 0, in the result's order) is a text row.
    bool isTextRow(int row);
    /// Runs of consecutive operation rows of rate differences, as rows of the result (from 0).
    QVector<CardRun> rateDifferenceGroups();
    /// "По группам": runs of operation rows of one number, as rows of the result (from 0).
    QVector<CardRun> numberGroups();
    /// The image of an operation kind in column 1, -1 for none.
    static int imageOf(int operVid);

private:
    void fillDocItems(const QVector<ACardDocItem>& extra);

    DataModule& m_session;
    CardOwnerKind m_kind;
    ravel::ClientDataSet m_rows;
    ravel::ClientDataSet m_currencies;
    ACardParams m_params;
    ravel::Value m_business;
    ravel::Value m_resultBusiness;
    QString m_accountName;
    QString m_currencyName;
    QVector<ACardDocItem> m_docItems;
};
