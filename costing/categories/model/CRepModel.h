#pragma once

#include "core/model/TBlnDetailData.h"
#include "platform/data/ClientDataSet.h"

#include <QDate>
#include <QString>

class DataModule;

/// The rows of a cost-category report ("dsCRep") for one report and period, with the figures the window
/// computes and the rules of its actions. The first version lists payments under their categories, the
/// second the categories' compensations, costs and plan.
class CRepModel {
public:
    enum class Version { First, Second };

    CRepModel(DataModule& dm, Version version);

    Version version() const { return m_version; }
    /// The report (first version) or the variant (second version); -1 until set.
    qint64 report() const { return m_report; }
    void setReport(qint64 report) { m_report = report; }
    /// The report's name ("CustRep_RepGetProp").
    QString reportName();

    /// Reads the rows of [from 00:00:00.000, to 23:59:59.999].
    void load(const QDate& from, const QDate& to);
    ravel::ClientDataSet& rows() { return cdsCRep; }
    const ravel::ClientDataSet& rows() const { return cdsCRep; }

    /// The current row is a category the user may edit and delete: the first version's top-level rows of
    /// a category, any category row of the second.
    bool categoryRow() const;
    /// The current row is an operation.
    bool operationRow() const;
    /// "Детализация" on a node: a leaf of a category or of the server's special rows.
    static bool detailAllowed(const ravel::Value& category, bool hasChildren);
    /// The record the detail window lists: the period read, the variant and the category.
    TBlnDetailData detailRecord(const ravel::Value& category) const;

    /// "CustRep_CatDel"; false when the server deleted nothing.
    bool deleteCategory(qint64 category);

private:
    void calcFirst(ravel::ClientDataSet& ds) const;
    void calcSecond(ravel::ClientDataSet& ds) const;

    DataModule& m_dm;
    Version m_version;
    qint64 m_report = -1;
    ravel::Value m_from;
    ravel::Value m_to;
    ravel::ClientDataSet cdsCRep;
};
