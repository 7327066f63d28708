/*
 * Stands in for the operation editors: one static script, shared by all instances, supplies the
 * answers and collects what was called. Registration puts its maker in the factory for each kind,
 * so code asking the factory for an editor gets this one. Construction lays out an empty header,
 * and InitEditor then fills it from the test database. The script outlives the editors, so its
 * counters, lists and answers carry over until a test resets them.
 */
#include "tests/operations/TestOperEditor.h"

#include "operations/OperEditorFactory.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "server/db/Database.h"
#include "tests/support/TestServer.h"

using namespace ravel;

TestOperEditor::Script& TestOperEditor::script() {
    static Script s;
    return s;
}

void TestOperEditor::registerForAllKinds() {
    for (int k = 0; k < OperEditorKindCount; ++k) {
        const auto kind = static_cast<OperEditorKind>(k);
        OperEditorFactory::set(kind, [kind] { return new TestOperEditor(kind); });
    }
}

TestOperEditor::TestOperEditor(OperEditorKind kind) : m_kind(kind) {
    ++script().alive;
    script().made.append(kind);
    // The order of these fields must follow the SELECT in InitEditor, which copies columns by
    // position.
    for (const char* name :
         {"id_Oper", "OperVid", "id_Business", "id_Repr", "id_Repr_Ex", "id_WareHouse", "OperState"})
        m_header.addField(QString::fromLatin1(name), FieldType::Integer);
    m_header.addField("OperTypeIn", FieldType::Boolean);
    m_header.addField("CheckDate", FieldType::DateTime);
    for (const char* name : {"BusinessName", "ContrAgentName", "ReprName"})
        m_header.addField(QString::fromLatin1(name), FieldType::String, 255);
    m_header.createDataSet();
}

TestOperEditor::~TestOperEditor() {
    --script().alive;
}

void TestOperEditor::InitEditor(const TOperParamz& params) {
    script().initialized.append(params);
    // A copy or a correction starts as a new operation with id -1, so its header stays empty and a
    // successful SaveProp gives it newId.
    m_id = params.IsCopy || params.Correct ? -1 : params.id_Oper;
    if (m_id <= 0 || !script().server)
        return;
    server::Database db;
    db.open(script().server->dbPath());
    const QVector<Row> rows = db.query(
        "SELECT o.id_Oper, o.OperVid, o.id_business, o.id_Repr, o.id_Repr_Ex, o.id_Warehouse, o.OperState, "
        "o.OperTypeIn, o.CheckDate, b.Name, ca.Name, r.Name FROM op_Oper2 o "
        "JOIN Bsn_Business b ON b.id_business = o.id_business "
        "LEFT JOIN CA_ContrAgent ca ON ca.id_ContrAgent = o.id_ContrAgent "
        "LEFT JOIN CA_Repr r ON r.id_Repr = o.id_Repr WHERE o.id_Oper = ?",
        {m_id});
    if (rows.isEmpty())
        return;
    m_header.append();
    for (int i = 0; i < m_header.fieldCount(); ++i) {
        Value v = rows.first()[i];
        // Positions 7 and 8 are OperTypeIn and CheckDate: the database holds both as integers,
        // while the header fields are boolean and date. Nulls pass through unconverted.
        if (i == 7 && !v.isNull())
            v = Value(v.toInt() != 0);
        if (i == 8 && !v.isNull())
            v = Value(DateTime{v.toInt()});
        m_header.field(i)->setValue(v);
    }
    m_header.post();
}

bool TestOperEditor::PrevViza(QString& message, QString& caption) {
    message = script().prevText;
    caption = script().prevCaption;
    return script().prevViza;
}

bool TestOperEditor::SaveProp() {
    ++script().saves;
    // The attempt is already counted when a refusal throws, and the id is left unchanged.
    if (!script().refusal.isEmpty())
        throw Error(script().refusal);
    if (script().saveResult && m_id <= 0)
        m_id = script().newId;
    return script().saveResult;
}

bool TestOperEditor::CheckAmount(double& available) {
    available = 0;
    return script().checkAmount;
}
