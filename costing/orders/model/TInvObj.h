#pragma once

#include "costing/orders/model/TLineObj.h"

#include <array>

namespace ravel {
class ServerConnection;
}

/// The four chained production sections of an order's costing (plate-making, printing, lamination,
/// cutting) with the markup added to a unit of finished product.
class TInvObj {
public:
    static constexpr double DefaultMarkup = 0.52;
    static constexpr int SectionCount = 4;

    /// The sections captioned and linked, every figure none, the default markup. Not copyable: the
    /// sections point at each other and at the model.
    TInvObj();
    TInvObj(const TInvObj&) = delete;
    TInvObj& operator=(const TInvObj&) = delete;

    /// Asks the server for the markup of the costing business (none keeps the default), each section's
    /// manufactures and its production line with the hour price. A section without a line is an error.
    void load(ravel::ServerConnection& connection);
    /// What load asks the server, taken from a model loaded already: the two models of a window are set up
    /// alike, and asking twice would only double the round trips of the opening.
    void takeSetup(const TInvObj& loaded);

    /// Hands the products on: the lamination and the cutting section take the section before them as their
    /// semi-finished product, then an empty printing or lamination section is bypassed.
    void chain(bool copyQuantities);

    double markup = DefaultMarkup;
    std::array<TLineObj, SectionCount> sections;

    // Sums over the sections, none counting 0.
    double rawTotal() const;
    double rawSum() const;
    double rawCost() const;
    double statCost() const;
    double semiCost() const;
    double workTime() const;
    double tuneTime() const;
    double mountTime() const;
    double hours() const;
    double workCost() const;
    double totalCost() const;
};

namespace costing {
/// The section captions, in order.
inline const QString SectionCaptions[TInvObj::SectionCount] = {
    QStringLiteral("№ 1 Формный уч."), QStringLiteral("№ 2 Уч. Печати"), QStringLiteral("№ 3 Уч. Ламинир."),
    QStringLiteral("№ 4 Уч. Резки")};
/// The codes "Inv_GetMN" answers each section's manufactures by (0: none).
inline constexpr int ManufactureCodes[TInvObj::SectionCount][2] = {{23, 0}, {19, 23}, {18, 0}, {21, 0}};
/// The variant of the production lines "INV_LinesPrice" is asked for.
inline constexpr int LineVariant = 43;
/// The tariff code of the average markup.
inline constexpr int MarkupTariff = -13;
} // namespace costing
