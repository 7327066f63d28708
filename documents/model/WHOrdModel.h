#pragma once

#include "documents/model/DocModel.h"

/// The warehouse order: recipient, forwarding agent, shipping date, comment and the wares' quantities,
/// made from the operation's lines without those of quantity 0.
class WHOrdModel : public DocModel {
public:
    explicit WHOrdModel(DataModule& session);
    static const DocKind& docKind();

    /// OK needs a shipping date before any other check.
    ModelCheck okCheck() override;

protected:
    void prefill(const ravel::ClientDataSet* oper, ravel::ClientDataSet* operLines) override;
    QVector<ravel::Value> saveArguments() const override;
    QVector<QPair<QString, QString>> requiredFields() const override;
    QVector<DocMarker> printMarkers(const QDate& today, const DocDateWords& words) const override;
};

namespace WHOrdTexts {
inline const QString Caption = QStringLiteral("Заявка на склад");
inline const QString TxtNoShipDate = QStringLiteral("Не введена дата отгрузки");
inline const QString LblNum = QStringLiteral("Номер");
inline const QString LblDate = QStringLiteral("Дата отгрузки");
inline const QString LblPayer = QStringLiteral("Получатель");
inline const QString LblExpeditor = QStringLiteral("Экспедитор");
inline const QString LblComment = QStringLiteral("Комментарий");
inline const QString ColNumb = QStringLiteral("№№");
inline const QString ColWareName = QStringLiteral("Наименование");
inline const QString ColMesName = QStringLiteral("Ед. изм");
inline const QString ColAmount = QStringLiteral("Кол-во");
} // namespace WHOrdTexts

namespace whordfield {
inline const QString Payer = QStringLiteral("Payer");
inline const QString Expeditor = QStringLiteral("Expeditor");
inline const QString OpComment = QStringLiteral("OpComment");
inline const QString Amount = QStringLiteral("Amount");
} // namespace whordfield
