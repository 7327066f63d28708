#pragma once

#include "autoposting/model/TSummData.h"
#include "core/model/ModelCheck.h"

#include <QString>
#include <QVector>

/// What the sum formula dialog holds: one page per formula kind, filled from a TSummData when the dialog
/// opens and written back into it on OK.
struct SummEntry {
    /// One percentage page (direct and reverse percentages each have their own).
    struct PercentPage {
        bool useSys = false;
        bool byConstant = false;
        double koeff = 0;
        QString znak = QStringLiteral("+");
        double k = 0;
    };
    int kind = 0; // 0: none chosen
    double value = 0;
    PercentPage percent;
    PercentPage reverse;
    /// Shared by both percentage pages; -1 when none.
    qint64 cnstItem = -1;
    bool linearUseSys = false;
    bool inPercent = true;
    QString znak[3];
    double koeff[3] = {0, 0, 0};
    double addend = 0;
    double quantityKoeff = 0;

    /// A linear coefficient takes a value only after an operator.
    bool koeffEnabled(int term) const {
        return znak[term] == QLatin1String("*") || znak[term] == QLatin1String("/");
    }

    static SummEntry from(const TSummData& d);
    /// The dialog's checks on OK, all of them, in order; the field names the control to focus.
    QVector<ModelCheck> check() const;
    /// Rewrites the record as OK does; the mode, currency and server id are not the dialog's.
    void writeTo(TSummData& d) const;
};

/// The amount of a ware line: the quantity times the coefficient plus the addend.
struct WareAmountEntry {
    double koeff = 0;
    double addend = 0;

    static WareAmountEntry from(const ravel::Value& koeff, const ravel::Value& addend);
    ModelCheck check() const;
};

// The controls the checks name.
namespace summfield {
inline const QString Kind = QStringLiteral("cbKind");
inline const QString Koeff1 = QStringLiteral("edLinKoeff1");
inline const QString Koeff2 = QStringLiteral("edLinKoeff2");
inline const QString Koeff3 = QStringLiteral("edLinKoeff3");
inline const QString AmountKoeff = QStringLiteral("edKoeff");
} // namespace summfield
