#pragma once

#include "platform/data/RowTable.h"
#include "server/main/costing/WareMovement.h"
#include "server/main/service/SqlProvider.h"

#include <QString>
#include <QVector>

namespace ravel::server {

class Database;

/// A row of a movement tree: a ware category with the sums of every ware under it, or a ware.
struct MovNode {
    qint64 category = -1; // a category row's id; -1 on ware rows
    qint64 parent = 0;    // the category it hangs under; 0: top level (sent as Null)
    qint64 ware = 0;      // a ware row's id; 0 on category rows
    QString name;
    MovFigures fig;
    qint64 currency = 0;
    QString currencyName;
    qint64 measure = 0;
    QString measureName;
    bool hasRez = false;
    RezFigures rez;
};

/// The category tree over the wares' movement, summed up the `PL_ctg_Goods` tree in C++: each category
/// carries the sums of all wares beneath it, and only categories with a ware row beneath them appear.
/// Rows come depth first, a category before its subcategories and then its wares, each level by name.
class MovementTree {
public:
    /// showNull keeps the wares whose figures are all zero (they moved, but not in these sums);
    /// reservations add their wares even without movement.
    static QVector<MovNode> build(Database& db, const QHash<qint64, MovFigures>& byWare,
                                  const QHash<qint64, RezFigures>& rez, bool showNull);

    /// The one-warehouse layout ("dsMovGoods"): keys id_Ctg_Goods / id_BaseCtg_Goods / id_Goods and the
    /// reservation band.
    static const QVector<SqlField>& warehouseFields();
    static Row warehouseRow(const MovNode& n);
    /// The layout of the list reports ("dsWare_Mov", "dsCAWare_Mov"): keys id_Ctg / id_BaseCtg / id_Ware.
    static const QVector<SqlField>& listFields();
    static Row listRow(const MovNode& n);
};

} // namespace ravel::server
