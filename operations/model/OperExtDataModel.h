#pragma once

#include "platform/data/ClientDataSet.h"

#include <QString>
#include <QVector>

class DataModule;
namespace ravel {
class ServerConnection;
}

/// The extra-data values of one operation without their frame: the rows of "dsExtData_v2" (one per field
/// of the business), their edits, and the 45 values the save sends. The values are never applied from
/// here; they travel as arguments of the operation's save.
class OperExtDataModel {
public:
    /// Dig1..Dig15, Str1..Str15, Date1..Date15.
    static constexpr int ValueCount = 45;
    /// The calculated field the value column shows.
    static inline const QString ValueTextField = QStringLiteral("ValueText");

    explicit OperExtDataModel(ravel::ServerConnection& connection);
    /// Over the session's main connection.
    explicit OperExtDataModel(DataModule& session);
    OperExtDataModel(const OperExtDataModel&) = delete;
    OperExtDataModel& operator=(const OperExtDataModel&) = delete;

    /// Loads the rows of an operation, or with a Null id the business's fields with empty values. Nothing
    /// happens when the business is the one of the last load and not Null.
    void LoadExtDataVal(const ravel::Value& oper, const ravel::Value& business);
    /// Sends the read of an operation's rows ahead; LoadExtDataVal with that operation takes its answer.
    void prefetchOper(qint64 oper);
    /// The business of the operation read before its header came: a later load for it reads nothing again.
    void noteBusiness(const ravel::Value& business) { m_business = business; }
    /// Puts each row's value into its place among the 45 (type 1 number n at n - 1, type 2 at 15 + n - 1,
    /// type 3 at 30 + n - 1); places without a row keep what the caller put there (unassigned); rows of
    /// other types or numbers are skipped; of two rows for one place the later wins.
    void GetExtDataParams(QVector<ravel::Value>& values) const;

    /// Editing and pasting are offered while there are rows.
    bool canEdit() const;
    /// The current row's type (1 number, 2 text, 3 date), 0 without a row.
    int currentType() const;
    /// The current row's value of its own type.
    ravel::Value currentValue() const;
    /// A text parameter's row (its value is drawn like a text, the others like figures).
    bool isTextRow(int visibleRow) const;
    /// "Значение параметра " and the field's name.
    QString editCaption() const;
    /// The current row takes the value in its own field and Null in the two others, posted locally.
    void setCurrentValue(const ravel::Value& value);
    /// The current row's three values become Null.
    void clearCurrent();
    /// The clipboard's text into the current row: a number unless it reads as 0, a text as it is, a date
    /// never; the row is posted in every case.
    void pasteText(const QString& clipboard);

    ravel::ClientDataSet cdsExtData;

private:
    ravel::Value m_oper;
    ravel::Value m_business;
};
