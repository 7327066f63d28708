#pragma once

#include "core/model/TPL_DetailData.h"
#include "core/model/TParamBlnc.h"
#include "platform/data/ClientDataSet.h"

#include <QDate>
#include <QString>

class DataModule;

/// The period of a report as its window shows it: a start that may be switched off and an end.
struct PrfPeriod {
    QDate from;
    bool fromOn = false;
    QDate to;
};

/// The result of a business by counterparty ("dsCAPrfLoss") or by ware ("dsWarePrfLoss") without its window:
/// the request, the turnover, the node identity kept around a reread, what a row drills down into and how
/// its node is drawn.
class PrfReportModel {
public:
    enum class Kind { Counterparty, Ware };
    /// The identity of a node kept around a reread; -13 stands for none.
    struct NodeIds {
        qint64 leaf = NoId;
        qint64 group = NoId;
    };
    static constexpr qint64 NoId = -13;
    /// How a node's cells are shaded when not selected.
    enum class Shade { None, Root, Group };

    PrfReportModel(DataModule& dm, Kind kind);

    /// Sets the parameters and reads when the business is neither Null nor -1 or an operation number is
    /// given (the number wins: the chooser is then shown no business). Answers the business to show.
    ravel::Value load(const ravel::Value& business, const PrfPeriod& period, const QString& operText,
                      bool onlyNotZero);

    Kind kind() const { return m_kind; }
    ravel::ClientDataSet& rows() { return m_rows; }
    QString keyField() const;
    QString parentField() const;
    /// The row's leaf (counterparty or ware) and group fields.
    QString leafField() const;
    QString groupField() const;

    /// The current node's identity: its leaf, and its group unless -1; none without a node.
    NodeIds idsOf(bool hasNode, const ravel::Value& leaf, const ravel::Value& group) const;
    static bool matches(const NodeIds& ids, const ravel::Value& leaf, const ravel::Value& group);

    /// The drill-down's record for a row: the business chosen (-1: none), the request's operation, the row's
    /// counterparty and the period, or its ware without a period and with the ware kinds asked for.
    TPL_DetailData detailData(const ravel::Value& chosenBusiness, const ravel::Value& leaf,
                              const PrfPeriod& period) const;
    /// The counterparty report asks for the kinds; the ware report does not.
    bool asksKinds() const { return m_kind == Kind::Counterparty; }
    /// The settlements of a counterparty from the start date for one day.
    static TParamBlnc balanceParams(const ravel::Value& counterparty, const QDate& from);

    /// The turnover: cost plus profit, an empty one counting 0.
    static ravel::Value totalS(const ravel::Value& invSumm, const ravel::Value& realProfit);
    /// The picture of a node (-1: none) and its shade.
    int nodeIcon(int level, bool leaf) const;
    Shade nodeShade(int level) const;

private:
    Kind m_kind;
    ravel::Value m_user;
    ravel::ClientDataSet m_rows;
};
