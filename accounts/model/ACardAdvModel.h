#pragma once

#include "accounts/model/CardRequest.h"
#include "platform/data/ClientDataSet.h"

#include <QDate>
#include <QString>
#include <QStringList>

class DataModule;
namespace ravel {
class Field;
}

/// What one request of the extended account card asks: the listed accounts and groups, the business and
/// the whole days of the period.
struct ACardAdvParams {
    CardAccountList list;
    QDate dateFrom;
    QDate dateTo;
};

/// The extended account card over "dsACard_Adv": the movements of several accounts of one business in the
/// server's order, text rows among them, one account named on each operation row.
class ACardAdvModel {
public:
    /// Columns 1 to 8 of an operation row.
    static constexpr int CellCount = 8;

    explicit ACardAdvModel(DataModule& session);

    /// Opens the result for the parameters; with neither an account nor a group listed nothing is asked and
    /// the result is closed.
    void load(const ACardAdvParams& params);
    const ACardAdvParams& params() const { return m_params; }
    ravel::ClientDataSet& rows() { return m_rows; }
    bool hasResult() const { return m_rows.active(); }
    /// CAName and NAMEMain of the first row, the print and export title.
    QString accountName() const { return m_accountName; }
    QString currencyName() const { return m_currencyName; }
    QString printTitle() const;

    /// Whether the current row is a text row, and its text.
    bool isTextRow();
    QString textOfRow();
    /// The texts of columns 1 to 8 of the current row: the number and the account as they come, the
    /// amounts formatted; the base-currency amount is the incoming one when there is one.
    QStringList operationCells();

private:
    // The result's fields, found once per open; nullptr where the result has none.
    struct Fields {
        ravel::Field* num = nullptr;
        ravel::Field* account = nullptr;
        ravel::Field* baseIn = nullptr;
        ravel::Field* baseOut = nullptr;
        ravel::Field* sumOut = nullptr;
        ravel::Field* curOut = nullptr;
        ravel::Field* total = nullptr;
        ravel::Field* sumIn = nullptr;
        ravel::Field* curIn = nullptr;
        ravel::Field* isRes = nullptr;
        ravel::Field* extInfo = nullptr;
    };

    DataModule& m_session;
    Fields m_fields;
    ravel::ClientDataSet m_rows;
    ACardAdvParams m_params;
    QString m_accountName;
    QString m_currencyName;
};
