#pragma once

#include <QString>

// The movement windows' field names and user texts, spelled once for the models, the windows and the tests.
namespace movfield {
// The one-warehouse tree ("dsMovGoods").
inline const QString id_Ctg_Goods = QStringLiteral("id_Ctg_Goods");
inline const QString id_BaseCtg_Goods = QStringLiteral("id_BaseCtg_Goods");
inline const QString id_Goods = QStringLiteral("id_Goods");
inline const QString TotalAmountRez = QStringLiteral("TotalAmountRez");
inline const QString TotalSumRez = QStringLiteral("TotalSumRez");
inline const QString AmountDelta = QStringLiteral("AmountDelta");
inline const QString DeltaRez = QStringLiteral("DeltaRez");
// The list tree ("dsWare_Mov", "dsCAWare_Mov").
inline const QString id_Ctg = QStringLiteral("id_Ctg");
inline const QString id_BaseCtg = QStringLiteral("id_BaseCtg");
inline const QString id_Ware = QStringLiteral("id_Ware");
// Both trees.
inline const QString Name = QStringLiteral("Name");
inline const QString MeasureName = QStringLiteral("MeasureName");
inline const QString CurrencyName = QStringLiteral("CurrencyName");
inline const QString TotalAmountOld = QStringLiteral("TotalAmountOld");
inline const QString TotalSumOld = QStringLiteral("TotalSumOld");
inline const QString TotalAmountOut = QStringLiteral("TotalAmountOut");
inline const QString TotalSumOut = QStringLiteral("TotalSumOut");
inline const QString TotalAmountIn = QStringLiteral("TotalAmountIn");
inline const QString TotalSumIn = QStringLiteral("TotalSumIn");
inline const QString TotalAmount = QStringLiteral("TotalAmount");
inline const QString TotalSum = QStringLiteral("TotalSum");
inline const QString AvgPrice = QStringLiteral("AvgPrice");
inline const QString Id_Currency = QStringLiteral("Id_Currency");
// The tree's own keys: a ware row and a category row never share one, whatever the server puts in the
// category field of a ware row.
inline const QString NodeKey = QStringLiteral("NodeKey");
inline const QString NodeParent = QStringLiteral("NodeParent");
// The goods state ("dsWareState").
inline const QString F = QStringLiteral("F");
inline const QString Total = QStringLiteral("Total");
inline const QString MesName = QStringLiteral("MesName");
inline const QString CrnName = QStringLiteral("CrnName");
inline const QString WHName = QStringLiteral("WHName");
inline const QString ID_Warehouse = QStringLiteral("ID_Warehouse");
} // namespace movfield

namespace movtext {
inline const QString MovWHCaption = QStringLiteral("Движение товаров/услуг");
inline const QString MovWHAdvCaption = QStringLiteral("Движение товаров и сырья по складу");
inline const QString MovCAAdvCaption = QStringLiteral("Движение товаров и сырья по контрагентам");
inline const QString MovCACaption = QStringLiteral("Движение товаров по контрагентам");
inline const QString NoWarehouse = QStringLiteral("Не выбран ни один склад");
inline const QString NoWarehouseCaption = QStringLiteral("Выберите склад");
inline const QString Empty = QStringLiteral("пусто");
inline const QString SumSection = QStringLiteral("Сумма остатков");
inline const QString SumHeader = QStringLiteral("Сумма");
inline const QString CurrencyHeader = QStringLiteral("Валюта");
inline const QString AmountSection = QStringLiteral("Количество остатков");
inline const QString AmountHeader = QStringLiteral("Кол-во");
inline const QString MeasureHeader = QStringLiteral("Ед. измерения");
inline const QString PriceHeader = QStringLiteral("Ср. цена");
inline const QString WarehouseTitle = QStringLiteral("Склад: ");
} // namespace movtext
