#pragma once

#include "accounts/model/CardRequest.h"
#include "accounts/model/CardRuns.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Value.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <functional>

class DataModule;

/// One column the card can show beside the currency pairs: its caption and the result field it shows.
struct AccCardColumn {
    QString caption;
    QString field;
    bool operator==(const AccCardColumn&) const = default;
};

/// Which optional columns the server is asked to fill; each follows whether its column is shown.
struct AccCardSwitches {
    bool repr = true;
    bool src = true;
    bool impPayBasic = true;
    bool accInvPayAssignment = true;
    bool contract = true;
    bool opComment = true;
    bool calcRez = true;
    /// The switches of the columns `shown` answers for, by field name.
    static AccCardSwitches from(const std::function<bool(const QString& field)>& shown);
};

/// What one request of the card asks: the account, the whole days of the period, the currency (Null: all)
/// and the column switches. The settlements ask for the counterparty instead (or its representative) and
/// whether ware lines are listed one by one ("@Det"); the second extended card for the listed accounts
/// and groups of its business.
struct AccCardParams {
    ravel::Value id_Acc;
    CardAccountList list;
    ravel::Value id_ContrAgent;
    ravel::Value id_Repr;
    bool det = false;
    QDate dateFrom;
    QDate dateTo;
    ravel::Value id_Currency;
    AccCardSwitches switches;
};

/// One currency of a result: its opening and closing states and its turnovers.
struct AccCardCurrency {
    qint64 id = 0;
    QString name;
    ravel::Currency s1, s2, sumIn, sumOut;
};

/// A line of the card below its title rows, in the order shown.
struct AccCardLine {
    enum class Kind { Opening, OpeningByCurrency, Operation, Turnover, ClosingByCurrency, Closing };
    Kind kind = Kind::Operation;
    int record = 0; // an operation's record number in rows(), from 1
    bool operator==(const AccCardLine&) const = default;
};

/// The account card over "dsA2" (or the settlements over "dsB2"): its request, the business's currencies and
/// extra-data columns, the summary rows of a result and the lines and groups the window lays out. The column
/// layout belongs to the business; a business change resets the columns to the standard ones, which must not
/// be stored over the business's saved layout before that layout has been read back.
/// Over the listed accounts ("dsAccAdv", CardOwnerKind::AccountList) the columns are the standard ones
/// only: the layout is one for every business, and a business change brings only its currencies.
class AccCardModel {
public:
    explicit AccCardModel(DataModule& session, CardOwnerKind kind = CardOwnerKind::Account);

    CardOwnerKind kind() const { return m_kind; }
    /// The standard columns, in their first order.
    static const QVector<AccCardColumn>& standardColumns();
    /// The layout key of the business the columns belong to ("0" before any).
    QString layoutKey(const QString& regKeyPath) const;
    ravel::Value business() const { return m_business; }
    /// Reads the business's currencies and extra-data columns; false (nothing read) when the business is
    /// Null or the current one. Over the listed accounts only the currencies are read, and a business of
    /// none (Null or -1) empties them.
    bool setBusiness(const ravel::Value& business);
    /// The standard columns followed by the business's visible extra-data columns.
    const QVector<AccCardColumn>& columns() const { return m_columns; }
    ravel::ClientDataSet& currencies() { return m_currencies; }
    /// Whether the columns as shown may be stored as the business's layout: not from a business change
    /// until the window has read that business's layout back (layoutRead()).
    bool mayStoreLayout() const { return m_layoutRead; }
    void layoutRead() { m_layoutRead = true; }

    /// The account's name and business ("Get_AccInfos" answers 1 with both; "CA_CAGetProp" for a
    /// counterparty); false for one the user does not see.
    bool accountInfo(qint64 id_Acc, QString* name, ravel::Value* business);
    /// The day of the business's first operation, where "Все время" starts; null without a business or
    /// without operations ("GetBsnFirstOperDate").
    QDate firstOperationDay();
    /// The user's only owner of the card's kind ("ReadOneObj"): its id and name.
    bool singleOwner(ravel::Value* id, QString* name) { return CardSingleOwner(m_session, m_kind, id, name); }

    /// Opens the result for the parameters; with no owner nothing is asked and the result is closed. The
    /// listed accounts are asked for also when none is listed (the server answers no rows then).
    void load(const AccCardParams& params);
    const AccCardParams& params() const { return m_params; }
    /// The result's rows, summary rows first; rows with NNN 0 or more are operations.
    ravel::ClientDataSet& rows() { return m_rows; }
    bool hasResult() const { return m_rows.active(); }

    /// The summary of the last result.
    const QVector<AccCardCurrency>& resultCurrencies() const { return m_resultCurrencies; }
    ravel::Currency baseOpening() const { return m_baseOpening; }
    ravel::Currency baseClosing() const { return m_baseClosing; }
    QString baseCurrencyName() const { return m_baseCurName; }
    /// The currency's place among resultCurrencies(), -1 when the result has no summary row for it.
    int currencyIndex(const ravel::Value& id) const;

    /// The lines below the title rows: the opening lines, the operations, then the turnover and closing
    /// lines, which go before the first rate difference so that rate differences follow the closing line.
    QVector<AccCardLine> lines();
    /// Runs of rate-difference operations among the lines, as line numbers.
    QVector<CardRun> rateDifferenceGroups(const QVector<AccCardLine>& lines);
    /// "По группам": runs of operations of one number among the lines, as line numbers.
    QVector<CardRun> numberGroups(const QVector<AccCardLine>& lines);

    /// A state or an amount as shown; a turnover under 0.005 is shown empty.
    static QString amountText(ravel::Currency v);
    static QString turnoverText(ravel::Currency v);
    static QString openingTitle(const QDate& from, ravel::Currency v, const QString& curName);
    static QString closingTitle(const QDate& to, ravel::Currency v, const QString& curName);

private:
    void readSummary();
    bool setListBusiness(const ravel::Value& business);

    DataModule& m_session;
    CardOwnerKind m_kind;
    ravel::ClientDataSet m_rows;
    ravel::ClientDataSet m_currencies; // keeps the parameters it was read with
    AccCardParams m_params;
    ravel::Value m_business;
    QVector<AccCardColumn> m_columns;
    bool m_layoutRead = true;
    QVector<AccCardCurrency> m_resultCurrencies;
    ravel::Currency m_baseOpening, m_baseClosing;
    QString m_baseCurName;
};
