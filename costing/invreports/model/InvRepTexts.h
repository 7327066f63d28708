#pragma once

#include "platform/data/DisplayFormat.h"

#include <QString>
#include <QStringList>
#include <array>

// The names the comparison table and the loss report share: the provider's fields they compute from, the
// fields they add, the loss filters.
namespace invrep {

inline const QString ProjectField = QStringLiteral("id_Project");
inline const QString NumberField = QStringLiteral("PrjNum");
inline const QString SentOnField = QStringLiteral("SendFact");
inline const QString RecNumField = QStringLiteral("RecNum");
inline const QString ClicheDeltaField = QStringLiteral("KL_Delta");
inline const QString CostDeltaField = QStringLiteral("INV_Delta");
inline const QString CostDeltaQtyField = QStringLiteral("INV_DeltaVal");

/// The name parts of the four production stages, in column order, with their titles.
inline const std::array<QString, 4> StageParts = {QStringLiteral("Form"), QStringLiteral("Print"),
                                                  QStringLiteral("Lam"), QStringLiteral("Rez")};
inline const std::array<QString, 4> StageTitles = {QStringLiteral("Формный"), QStringLiteral("Печати"),
                                                   QStringLiteral("Ламинирования"), QStringLiteral("Резка")};

/// A stage's plan and fact durations ("Time_Form1"), their hours ("Time_Form1_v"), the hours difference
/// ("T_FormDelta") and the raw material ("Raw_Form1", "Raw_FormDelta").
inline QString durationField(const QString& stage, int which) {
    return QStringLiteral("Time_%1%2").arg(stage).arg(which);
}
inline QString hoursField(const QString& stage, int which) {
    return durationField(stage, which) + QStringLiteral("_v");
}
inline QString hoursDeltaField(const QString& stage) {
    return QStringLiteral("T_%1Delta").arg(stage);
}
inline QString rawField(const QString& stage, int which) {
    return QStringLiteral("Raw_%1%2").arg(stage).arg(which);
}
inline QString rawDeltaField(const QString& stage) {
    return QStringLiteral("Raw_%1Delta").arg(stage);
}

/// A difference is plan minus fact: below this it is a loss.
inline constexpr double LossBound = -0.005;
/// An hours difference smaller than this either way is no difference.
inline constexpr double HoursNoise = 0.05;

/// The loss filters of the table and of the report, as the filter box offers them.
enum class LossFilter { All, Film, Cliche };
inline const QStringList FilterItems = {QStringLiteral("Показывать все"),
                                        QStringLiteral("Убыточные по пленке"),
                                        QStringLiteral("Убыточные по клише")};
inline const QString FilmLossFilter = QStringLiteral("INV_DeltaVal<=-0.005");
inline const QString ClicheLossFilter = QStringLiteral("KL_Delta<=-0.005");

/// The figures' format of the table and of the report: money's.
inline const QString FigureFormat = QString(ravel::DisplayFormat::MoneyShape);

} // namespace invrep
