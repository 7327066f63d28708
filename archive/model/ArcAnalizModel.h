#pragma once

#include "platform/data/ClientDataSet.h"

#include <QHash>
#include <QStringList>
#include <QVector>
#include <functional>

/// The analysis window's snapshot of an archive grid: the rows copied once into a table of their own, and
/// their grouping by any columns with the sums of every group.
class ArcAnalizModel {
public:
    /// A visible column of the source grid: its title ("band|caption") and field.
    struct SourceColumn {
        QString title;
        QString field;
    };
    /// A column of the copy under its band.
    struct Column {
        QString band;
        QString caption;
        QString field;
        bool isFloat = false;
        bool isDateTime = false;
    };
    struct Group {
        QString field;
        ravel::Value value;
        QString text; // the value as shown
        QHash<QString, double> sums;
        QVector<int> rows; // rows of the copy, leaves only
        QVector<Group> children;
    };

    /// A pass of the copy with its position (0-based) among count steps, for the progress window.
    using Progress = std::function<void(const QString& text, int position, int count)>;

    ravel::ClientDataSet cdsData2;

    /// Copies every row of source in three passes, each told to progress: the structure (the key "id_Oper",
    /// "is_Mirr" and "OperVid" as integers, then one field per column that has a field not copied yet),
    /// the rows, and their formatting (date-times cut to whole minutes and shown "dd.mm.yyyy hh:nn",
    /// fractions "0.00"). The visa column ("OperState", a picture in the archive) becomes the words of
    /// visaText.
    void copyFrom(const ravel::ClientDataSet& source, const QVector<SourceColumn>& columns,
                  const Progress& progress = {});
    const QVector<Column>& columns() const { return m_columns; }
    /// The rows grouped by the fields in turn (no fields: one group of all rows); sums of the float columns.
    QVector<Group> groupBy(const QStringList& fields) const;
    /// The sum of a float field over every row.
    double total(const QString& field) const;
    /// "[Кол-во=10.00, Сумма=950.00]": the labelled sums of a group, in the columns' order.
    QString summaryText(const QHash<QString, double>& sums) const;
    /// The label of a field's group sum; empty when it has none.
    static QString summaryLabel(const QString& field);
    /// The visa column's words: "Да" for a visaed operation, "Помечена" for a marked one, else "Нет".
    static QString visaText(bool visaed, qint64 state);
    /// A group row's text: the column's caption, its value and the labelled sums.
    QString groupText(const Group& group) const;

private:
    void format(const Progress& progress);
    void addSums(QHash<QString, double>& sums, int row) const;

    QVector<Column> m_columns;
};
