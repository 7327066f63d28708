/*
 * The factory creates these editors itself, so a test steers them through statics: it sets
 * newPrice(), and each editor loads its operation in InitEditor and writes that price in SaveProp.
 * Both statics keep their values between cases until a test assigns them anew.
 */
#include "tests/archive/PriceEditor.h"

#include "common/Names.h"
#include "core/TDM.h"
#include "operations/OperEditorFactory.h"
#include "operations/model/SaveOperRecord.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"

using namespace ravel;

double& PriceEditor::newPrice() {
    static double price = 0;
    return price;
}

// Counts InitEditor calls, not constructions.
int& PriceEditor::made() {
    static int count = 0;
    return count;
}

void PriceEditor::registerForAllKinds() {
    for (int k = 0; k < OperEditorKindCount; ++k)
        OperEditorFactory::set(static_cast<OperEditorKind>(k), [] { return new PriceEditor; });
}

void PriceEditor::InitEditor(const TOperParamz& params) {
    ++made();
    m_id = params.id_Oper;
    m_header.setProvider(DM->rsCA, names::provider::dsOperProp_v2);
    m_header.setParam("@id_Oper", Value(qint64(m_id)));
    m_header.setParam("@is_Mirr", Value(params.is_Mirr));
    m_header.open();
    m_lines.setProvider(DM->rsCA, names::provider::dsOperWare);
    m_lines.setParam("@id_Oper", Value(qint64(m_id)));
    m_lines.open();
}

bool PriceEditor::SaveProp() {
    // Without ware lines the price goes into the header, and SaveOperRecord receives null instead
    // of an empty line set.
    const bool ware = !m_lines.isEmpty();
    ClientDataSet& target = ware ? m_lines : m_header;
    target.first();
    target.edit();
    target.fieldByName("PriceOper")->setValue(Value(newPrice()));
    target.post();
    // A separate copy, so m_id keeps the id that was loaded.
    qint64 id = m_id;
    return SaveOperRecord(*DM->rsCA, id, m_header, ware ? &m_lines : nullptr, nullptr, nullptr, true);
}
