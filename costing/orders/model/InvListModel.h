#pragma once

#include "platform/data/ClientDataSet.h"

#include <QDate>

namespace ravel {
class ServerConnection;
}

/// The production-order list without its window: the orders of a period, what may be done with the current
/// one, the visas and the deletion through the server.
class InvListModel {
public:
    explicit InvListModel(ravel::ServerConnection& connection);

    /// Reads the orders dated in the period (whole days) and goes back to the current order when it is still
    /// there.
    void refresh(const QDate& from, const QDate& to);
    /// Reads the list again as it was last asked and goes to the order a costing window saved.
    void showOrder(qint64 orderId);

    ravel::ClientDataSet& rows() { return m_rows; }
    qint64 currentOrder() const;

    /// The commands the current order allows; an empty list allows none.
    struct Enabled {
        bool edit = false;
        bool copy = false;
        bool visaPlan = false;
        bool unvisaPlan = false;
        bool visaFact = false;
        bool unvisaFact = false;
        bool remove = false;
    };
    Enabled enabled() const;
    /// An order whose plan has no visa is drawn in bold.
    bool boldAt(int visibleRow) const;
    /// The order number as the list shows and filters it.
    QString numberAt(int visibleRow) const;

    /// Sets (now) or clears the current order's plan or fact visa, then reads the list again.
    void setPlanVisa(bool set);
    void setFactVisa(bool set);
    /// Deletes the current order, then reads the list again.
    void remove();

    /// The calculated text of the order number.
    inline static const QString NumberTextField = QStringLiteral("SPrjNum");
    inline static const QString TxtConfirmDelete = QStringLiteral("Удалить заказ?");
    inline static const QString CaptionConfirmDelete = QStringLiteral("Подтвердите удаление");
    inline static const QString TxtVisaPlan = QStringLiteral("Завизировать?");
    inline static const QString TxtUnvisaPlan = QStringLiteral("Снять визирование?");
    inline static const QString TxtVisaFact = QStringLiteral("Завизировать фактические данные?");
    inline static const QString TxtUnvisaFact = QStringLiteral("Снять визирование фактических данных?");
    inline static const QString CaptionConfirmVisa = QStringLiteral("Подтвердите визирование");

private:
    void reread(qint64 goTo);
    bool isSet(int visibleRow, const QString& field) const;

    ravel::ServerConnection& m_connection;
    ravel::ClientDataSet m_rows;
};
