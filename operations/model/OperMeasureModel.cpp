/*
 * Lists the measures of one ware and hands the row under the cursor back as a MeasureChoice. open
 * has to run first, since current reads whatever row the cursor is on.
 */
#include "operations/model/OperMeasureModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "operations/model/OperTexts.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

OperMeasureModel::OperMeasureModel(DataModule& session) {
    cdsWMes.setProvider(session.rsCA, names::provider::dsWMes);
}

void OperMeasureModel::open(const Value& id_Goods, const Value& id_Measure) {
    cdsWMes.close();
    cdsWMes.setParam(QStringLiteral("@id_Goods"), id_Goods);
    cdsWMes.open();
    if (!id_Measure.isNull())
        cdsWMes.locate(QStringLiteral("id_Measure"), id_Measure);
}

MeasureChoice OperMeasureModel::current() const {
    MeasureChoice c;
    // Without rows the choice keeps its defaults: a Null id, an empty name and a coefficient of 1.
    if (cdsWMes.isEmpty())
        return c;
    c.id_Measure = cdsWMes.fieldByName(QStringLiteral("id_Measure"))->value();
    c.shortName = cdsWMes.fieldByName(QStringLiteral("ShortName"))->asString();
    // The server's coefficient: counted against the ware's own measure, which need not be a base one.
    const Value koef = cdsWMes.fieldByName(QStringLiteral("RealKoef"))->value();
    // Only a Null coefficient becomes 1; a stored 0 is passed on as 0.
    c.koef = koef.isNull() ? 1.0 : koef.toDouble();
    return c;
}
