#pragma once

#include "platform/data/ClientDataSet.h"

#include <QString>

/// How an archive row looks, read from its fields: the icons of its kind, visa and nature (indexes of the
/// frame's pictures), the cells marked for missing data, the bold and red texts, the incomplete rows.
class ArcRowLook {
public:
    enum Icon {
        NoIcon = -1,
        IconEmpty = 0,
        IconFinance = 1,
        IconWare = 2,
        IconService = 3,
        IconOffset = 4,
        IconReservation = 14,
        IconVisa = 22,
        IconMarked = 26,
        IconRateDifference = 29,
        IconProfit = 36,
        IconExpense = 37,
    };

    explicit ArcRowLook(const ravel::ClientDataSet& ds) : m_ds(ds) {}

    /// The picture of an operation kind ("OperVid"), wherever a kind is shown by its picture; NoIcon for a
    /// kind without one.
    static int iconOfKind(int operVid);
    /// The row's kind picture: iconOfKind, but for the one exception of the archive's rows, an offset drawn
    /// as a service (its "Суть" picture says which way it goes).
    int kindIcon(int row) const;
    int visaIcon(int row) const;
    int natureIcon(int row) const;
    /// "Суть" as shown: an offset is an expense when incoming and a profit when outgoing.
    QString natureText(int row) const;
    /// The cell lacks data the row needs (a red frame around it).
    bool missingData(int row, const QString& field) const;
    /// A row dated apart from its creation and not visaed.
    bool bold(int row) const;
    /// An object not yet approved as a main catalog object.
    bool unapproved(int row, const QString& field) const;
    /// OperHasCA of the row.
    bool complete(int row) const;

private:
    ravel::Value value(int row, const char* field) const;
    bool empty(int row, const char* field) const;

    const ravel::ClientDataSet& m_ds;
};
