/*
 * Builds the costing side of the demo: production sections with their lines and kinds of time,
 * tariffs, wares, and one planned order that uses them. Data flows downwards, since the order's
 * hours are copied from the time dictionary and its materials are found by ware name and section
 * code. The wares rely on category ids and measures written by seedCatalogs, so that seed has to
 * come first. Rows in Inv_MN mark the work as done.
 */
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/demo/DemoSeedNames.h"
#include "server/db/Transaction.h"

namespace ravel::server {

using namespace demo;

namespace {

// A production section of the costing: its manufacture, the code the client asks it by, its production line
// with the hour price, and the kinds of time the line books.
struct CostingSection {
    // Number stored in Inv_Lines, 1 to 4 in list order.
    int section;
    const char* manufacture;
    // Stored in Inv_MN.Code. The order's materials look up their manufacture by it, so 19 and 23
    // must stay in step with the planLine calls below.
    int code;
    const char* line;
    // Price in whole units, scaled only when written. The same four figures are repeated in
    // Inv_Form under codes 1000 to 1003, in section order, and a change here does not reach them.
    double hourPrice;
    // The list order becomes OrdNum, counted from 1. ExtID also decides the planned time: 0 gets
    // four hours, anything else one.
    QVector<std::pair<const char*, int>> times; // (action, ExtID)
};

} // namespace

void DemoSeed::seedCosting(Database& db) {
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Inv_MN")).toInt() > 0)
        return;
    Transaction tr(db);
    // All four lines share this code; Section is what tells them apart.
    constexpr int LineVariant = 43;
    const QVector<CostingSection> sections{
        {1,
         "Формный участок",
         23,
         "Формное оборудование",
         300,
         {{"Изготовление форм", 0}, {"Монтаж клише", 1}}},
        {2, "Участок печати", 19, "Печатная машина", 1200, {{"Печать", 0}, {"Приладка", 2}}},
        {3, "Участок ламинирования", 18, "Ламинатор", 800, {{"Ламинирование", 0}, {"Приладка", 2}}},
        {4, "Участок резки", 21, "Резальная машина", 500, {{"Резка", 0}, {"Приладка", 2}}},
    };
    for (const CostingSection& s : sections) {
        db.execute(QStringLiteral("INSERT INTO MN_Manufact (id_business, Name, NameKey) VALUES (?, ?, ?)"),
                   {Costing, QString::fromUtf8(s.manufacture), key(QString::fromUtf8(s.manufacture))});
        const qint64 manufacture = db.lastInsertId();
        // The id is known only after the insert, so the row is pointed at itself in a second step.
        db.execute(QStringLiteral("UPDATE MN_Manufact SET ID_Main = id_Manufact WHERE id_Manufact = ?"),
                   {manufacture});
        db.execute(QStringLiteral("INSERT INTO Inv_MN (Code, id_Manufact) VALUES (?, ?)"),
                   {s.code, manufacture});
        // The price is stored times 10000: 300 an hour becomes 3000000.
        db.execute(
            QStringLiteral("INSERT INTO Inv_Lines (Section, Code, LName, Price_m4) VALUES (?, ?, ?, ?)"),
            {s.section, LineVariant, QString::fromUtf8(s.line), qint64(s.hourPrice * 10000)});
        // Taken before the inner loop, whose inserts would change the last id.
        const qint64 line = db.lastInsertId();
        int order = 0;
        for (const auto& [action, extId] : s.times)
            db.execute(QStringLiteral(
                           "INSERT INTO Inv_TimeDict (id_Lines, Name, ExtID, OrdNum) VALUES (?, ?, ?, ?)"),
                       {line, QString::fromUtf8(action), extId, ++order});
    }
    // The tariffs: printing expense, staples and tapes per unit of product, the hour prices, the markup.
    insertRows(db, QStringLiteral("Inv_Form"), {"id_business", "Code", "Val"},
               {{Costing, 1, 150.0},
                {Costing, 10, 0.02},
                {Costing, 11, 0.015},
                {Costing, 1000, 300.0},
                {Costing, 1001, 1200.0},
                {Costing, 1002, 800.0},
                {Costing, 1003, 500.0},
                {Costing, -13, 0.52}});
    // The film and ink printed on, the printed and the laminated film the sections hand on, a plate bought in
    // and the bag the order makes.
    insertRows(db, QStringLiteral("PL_Goods"),
               {"id_business", "id_Ctg_Goods", "Name", "NameKey", "ShortName", "id_Measure"},
               {{Costing, 6, "Пленка полипропиленовая", key("Пленка полипропиленовая"), "ПП", 1},
                {Costing, 6, "Краска триадная", key("Краска триадная"), "Краска", 1},
                {Costing, 6, "Пленка с печатью", key("Пленка с печатью"), "Печать", 1},
                {Costing, 6, "Пленка ламинированная", key("Пленка ламинированная"), "Ламинат", 1},
                {Costing, OwnProductCategoryId, "Клише фотополимерное", key("Клише фотополимерное"), "Клише",
                 PieceMeasureId},
                {Costing, 6, "Пакет ламинированный", key("Пакет ламинированный"), "Пакет", PieceMeasureId}});
    // Completes the six wares just added, which had no id to give as ID_Main. The wares of
    // seedCatalogs already have one and stay as they are.
    db.execute(
        QStringLiteral("UPDATE PL_Goods SET ID_Main = id_Goods WHERE ID_Main IS NULL AND id_business = ?"),
        {Costing});

    // An order planned and not yet made: its planned hours and materials, no visa.
    const qint64 day = DateTime::fromDate(2024, 5, 2).ms;
    db.execute(
        QStringLiteral("INSERT INTO Inv_Project (id_business, id_User, PrjNum, PrjDate, DateCreate, Name, "
                       "OwnName, Komposit, Amount1) VALUES (?, ?, 1001, ?, ?, ?, ?, ?, 1000)"),
        {Costing, AdminUserId, day, day, QStringLiteral("Пакет 20×30 с логотипом"),
         QStringLiteral("ООО «Заказчик»"), QStringLiteral("ПП 30 мкм / ламинат")});
    // Kept now because the time and material rows below need it and their inserts move the last id
    // on.
    const qint64 order = db.lastInsertId();
    const qint64 oleEpoch = DateTime::fromOle(0).ms;
    // One row for each entry of the time dictionary, eight after the loop above. A duration is
    // stored as a moment counted from the OLE zero date: ExtID 0 gives the epoch plus 4 × 3600000
    // = 14400000 ms, others the epoch plus 3600000. With four entries of each sort the order is
    // planned at 20 hours.
    db.execute(QStringLiteral("INSERT INTO Inv_TimeItem (id_Project, id_TimeDict, id_Lines, ExtID, ValPlan) "
                              "SELECT ?, d.id_TimeDict, d.id_Lines, d.ExtID, ? + 3600000 * CASE d.ExtID "
                              "WHEN 0 THEN 4 ELSE 1 END FROM Inv_TimeDict d"),
               {order, oleEpoch});
    // Selects the ware by name and the manufacture by code, so a name or code that matches nothing
    // inserts no row and raises no error. PLLid_Goods is filled only for wares of the given
    // category.
    const QString planLine =
        QStringLiteral("INSERT INTO Inv_Ware (id_Project, id_Goods, id_Measure, id_Manufact, PLLid_Goods, "
                       "AmountPlan, PricePlan_m4) SELECT ?, g.id_Goods, g.id_Measure, mn.id_Manufact, "
                       "CASE WHEN g.id_Ctg_Goods = ? THEN g.id_Goods END, ?, ? FROM PL_Goods g, Inv_MN mn "
                       "WHERE g.Name = ? AND mn.Code = ?");
    // Film: 100 kg at 210 (2100000 / 10000) for the printing section. Its category is 6, so
    // PLLid_Goods stays NULL.
    db.execute(planLine, {order, OwnProductCategoryId, 100.0, qint64(2100000),
                          QStringLiteral("Пленка полипропиленовая"), 19});
    // Plates: 2 pieces at 500 for section code 23. They are in OwnProductCategoryId, so
    // PLLid_Goods repeats the ware's id.
    db.execute(planLine, {order, OwnProductCategoryId, 2.0, qint64(5000000),
                          QStringLiteral("Клише фотополимерное"), 23});
    tr.commit();
}

} // namespace ravel::server
