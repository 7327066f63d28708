#pragma once

#include "platform/data/ClientDataSet.h"

#include <QString>
#include <QVector>

/// The light sums of "Суммы операций", computed on the client from loaded archive rows: six tabs of sums
/// by kind of operation (totals, finance, warehouse, services, offsets, rate changes), each in groups -1 to
/// -5 by currency with a heading per group, and the quantities of wares and of services.
class ArcSummLiteModel {
public:
    enum Tab { Totals, Finance, Warehouse, Services, Offsets, RateChanges, TabCount };
    /// The kinds the opener asks for; the totals are always filled.
    enum Kind {
        KindFinance = 1,
        KindWarehouse = 2,
        KindServices = 4,
        KindOffsets = 8,
        KindRateChanges = 16,
        AllKinds = 31
    };

    /// A detail row (a currency's sum in a group) or the group's heading (isTotal, totalName).
    struct SumRow {
        int totalNum = 0;
        bool isTotal = false;
        qint64 id_Currency = 0;
        QString currencyName;
        double sum = 0;
        QString totalName;
    };
    struct WareAmount {
        qint64 id_Goods = 0;
        qint64 id_Raw = 0;
        qint64 id_ExtRaw = 0;
        QString wareName;
        double amount = 0;
        qint64 id_Measure = 0;
        QString measureName;
    };
    struct ServiceAmount {
        qint64 id_Service = 0;
        QString wareName;
        double amount = 0;
    };

    /// Empties every table, then fills them from the dataset's shown rows, first to last; nothing more
    /// when it is closed or empty. Each sums table ends in the shown order: group -1 first, the heading
    /// before its group's rows.
    void calculate(const ravel::ClientDataSet& ds, int kinds);

    const QVector<SumRow>& sums(Tab tab) const { return m_sums[tab]; }
    const QVector<WareAmount>& wareAmounts() const { return m_wares; }
    const QVector<ServiceAmount>& serviceAmounts() const { return m_services; }
    /// The caption of a tab.
    static QString tabCaption(Tab tab);

private:
    QVector<SumRow> m_sums[TabCount];
    QVector<WareAmount> m_wares;
    QVector<ServiceAmount> m_services;
};
