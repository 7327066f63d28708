/*
 * Runs PowerOfAttorneyModel against a ScriptedSession, which holds prepared server answers and
 * records the calls made. The helpers at the top build the packets of the header, the lines and
 * the operation; scriptNew() queues them and loadNew() then loads a new document, so the script
 * has to be complete before load() reads it. The tests follow that document through filling,
 * editing, checking and saving, and one test loads a stored row instead. They compare the model's
 * data sets as well as the calls and changes the server received. The session is shared through
 * m_s and replaced before a test runs.
 */
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "documents/model/PowerOfAttorneyModel.h"
#include "platform/data/Field.h"
#include "tests/documents/model/SaleDocScript.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_powerofattorneymodel {

using namespace ravel;
using ravel::test::ScriptedSession;
namespace provider = ravel::names::provider;
namespace method = ravel::names::method;

// The header as "dsDoc_Warrant" gives it; an id above 0 gives a stored row.
DataPacket warrantHeader(int id) {
    // Column order matters for the first seven fields: the stored row below is filled by position,
    // so a field inserted among them would shift the id, the operation, the business, the number
    // and the date.
    DataPacket p;
    p.fields = {{"id_Warrant", FieldType::Integer},  {"id_Oper", FieldType::Integer},
                {"id_business", FieldType::Integer}, {"id_UserCreator", FieldType::Integer},
                {"id_Doc_Org", FieldType::Integer},  {"Doc_Num", FieldType::String, 50},
                {"Doc_Date", FieldType::DateTime},   {"DateTo", FieldType::DateTime},
                {"PspDate", FieldType::DateTime},    {"GarbDate", FieldType::DateTime},
                {"INN", FieldType::Integer},         {"INN2", FieldType::Integer},
                {"BIK", FieldType::Integer},         {"PspSer", FieldType::String, 20},
                {"PspNum", FieldType::String, 20},   {"OKPO", FieldType::String, 20},
                {"GarbNum", FieldType::String, 20}};
    for (const char* name : {"FIO", "Post", "PspOwner", "customer", "OrgName", "Address", "Chif", "Buh",
                             "Bank", "Acc", "CorAcc", "OrgName2", "Address2", "Person"})
        p.fields.append({name, FieldType::String, 255});
    // With an id of 0 or less the packet carries its columns and no row, which is how the server
    // answers for a document that does not exist yet. scriptNew() passes -1 for this.
    if (id > 0) {
        // The id, operation 30 of business 2, number "Д-1" of 02.03.2026; the rest empty.
        Row r{id, 30, 2, Value(), Value(), QStringLiteral("Д-1"), DateTime::fromDate(2026, 3, 2)};
        // A row needs one value per column. The row starts with 7 values against 31 columns, so 24
        // nulls are appended; tying the loop to the field count keeps this right when a column is
        // added.
        while (r.size() < p.fields.size())
            r.append(Value());
        p.rows.append(r);
    }
    return p;
}

// No rows are given, so the lines a new document shows must come from the operation. "id_Warrant"
// must stay the second column, because the save test reads the stamped id at index 1 of a changed
// row.
DataPacket warrantLines() {
    DataPacket p;
    p.fields = {{"id_WarrantWare", FieldType::Integer}, {"id_Warrant", FieldType::Integer},
                {"WareName", FieldType::String, 255},   {"MesName", FieldType::String, 255},
                {"Amount", FieldType::Float},           {"SummWare", FieldType::Currency, 2}};
    return p;
}

// Business 2 is what the model must pass on when it asks for a document number. A null repr stands
// for an operation without a representative.
DataPacket operation(const Value& repr) {
    DataPacket p;
    p.fields = {{"id_business", FieldType::Integer}, {"ReprName", FieldType::String, 100}};
    p.rows.append({2, repr});
    return p;
}

// The values are name, quantity, measure, price and sum. The first measure has two bracketed parts
// and trailing blanks: "кг (кило)грамм (166)  " must become "кг (кило)грамм", so cutting at the
// first bracket would fail. The first line has a sum of 120 and the second has none, yet both must
// arrive without a sum.
DataPacket operationLines() {
    DataPacket p = test::operationLineFields();
    p.rows.append({QStringLiteral("Гвозди"), 10.0, QStringLiteral("кг (кило)грамм (166)  "), 12.0, 120.0});
    p.rows.append({QStringLiteral("Доска"), 3.0, QStringLiteral("шт"), 20.0, Value()});
    return p;
}

class tst_PowerOfAttorneyModel : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedSession> m_s;

    // A new power of attorney of operation 30: with or without a default organisation and its bank.
    void scriptNew(const Value& repr, bool defaultOrg, bool defaultBank) {
        // The -1 gives the header without a row, so the model has to fill a new one from the
        // answers queued below.
        m_s->server.rows(provider::dsDoc_Warrant, warrantHeader(-1));
        m_s->server.rows(provider::dsDoc_WarrantWare, warrantLines());
        m_s->server.rows(provider::dsOperProp_v2, operation(repr));
        m_s->server.rows(provider::dsOperWare, operationLines());
        m_s->server.answer(method::GetDoc_Num2, QStringLiteral("15"));
        // Takes the first place in an answer's argument list, ahead of the values the server hands
        // back. Without it the id or the bank name would slide into that place and the rest would
        // be read one position off.
        const Value keep = Value::unassigned();
        if (!defaultOrg) {
            // The script ends here because a document without an organisation has no bank to ask
            // for. An answer queued for the bank would stay unused and make the exhausted() check
            // fail.
            m_s->server.answer(method::GetDefOrg, 0);
            return;
        }
        // After the first place come nine values in a fixed order: id, name, INN, one value the
        // warrant tests do not read back, head, accountant, OKPO, another unread value and the
        // address. DocOrgChoice is filled in the same order further down.
        m_s->server.answer(method::GetDefOrg, 1,
                           {keep, 5, QStringLiteral("ООО Альфа"), 7701234567LL, QStringLiteral("770101001"),
                            QStringLiteral("Петров"), QStringLiteral("Сидорова"), QStringLiteral("123"),
                            QStringLiteral("456"), QStringLiteral("Москва")});
        if (defaultBank)
            m_s->server.answer(
                method::Doc_OrgBankGetDef, 1,
                {keep, QStringLiteral("Банк А"), 44525999, QStringLiteral("40701"), QStringLiteral("30102")});
        else
            m_s->server.answer(method::Doc_OrgBankGetDef, 0);
    }

    // Queues the answers before load() is called, since load() reads them at once. Setting id_Oper
    // and leaving id_Doc alone is what asks for a new document of operation 30.
    std::unique_ptr<PowerOfAttorneyModel> loadNew(const Value& repr, bool defaultOrg, bool defaultBank) {
        scriptNew(repr, defaultOrg, defaultBank);
        auto m = std::make_unique<PowerOfAttorneyModel>(m_s->session);
        TDocPrintParams params;
        params.id_Oper = 30;
        m->load(params, nullptr, nullptr);
        return m;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so unused answers
    // and recorded calls never leak into the next run. The 7 is the user's id and returns as
    // "id_UserCreator" in the save arguments.
    void init() { m_s = std::make_unique<ScriptedSession>(7); }

    void newWarrantFromOperation_data() {
        QTest::addColumn<Value>("repr");
        QTest::addColumn<bool>("defaultOrg");
        QTest::addColumn<bool>("defaultBank");
        QTest::newRow("organisation with its bank") << Value(QStringLiteral("ООО Бета")) << true << true;
        QTest::newRow("organisation without a bank") << Value(QStringLiteral("ООО Бета")) << true << false;
        QTest::newRow("no organisation, no representative") << Value() << false << false;
    }
    // A new power of attorney: the supplier is the representative, the wares' quantities and measures
    // without their bracketed part (no sums), the number of kind 6; the default organisation issues it and
    // is its consumer, with its default bank when it has one.
    void newWarrantFromOperation() {
        QFETCH(Value, repr);
        QFETCH(bool, defaultOrg);
        QFETCH(bool, defaultBank);
        const auto m = loadNew(repr, defaultOrg, defaultBank);
        // Fails when a queued answer was not asked for, for example when the bank of an existing
        // default organisation is never read. It also secures the search below: the queued number
        // was taken, so a GetDoc_Num2 call is in the list and the iterator can be dereferenced.
        QVERIFY(m_s->server.exhausted());
        const auto num = std::find_if(m_s->server.calls().cbegin(), m_s->server.calls().cend(),
                                      [](const auto& c) { return c.method == method::GetDoc_Num2; });
        // The arguments are the kind of document, 6, and the business, 2, which the model can know
        // only from the operation it has read. The number must therefore be requested after the
        // operation.
        QCOMPARE(num->args, (QVector<Value>{6, 2}));
        QCOMPARE(m->caption(), QStringLiteral("Новая доверенность"));
        ClientDataSet& h = m->header();
        // Reads a field as text. A null field and an empty one both compare equal to an empty
        // string, so the rows without an organisation or a bank can expect a plain QString().
        const auto text = [&h](const char* f) { return h.fieldByName(f)->asString(); };
        QCOMPARE(text("Doc_Num"), QStringLiteral("15"));
        QCOMPARE(text("customer"), repr.toString());
        QCOMPARE(test::fieldColumn(m->lines(), "WareName"), (QVector<QString>{"Гвозди", "Доска"}));
        QCOMPARE(test::fieldColumn(m->lines(), "MesName"), (QVector<QString>{"кг (кило)грамм", "шт"}));
        QCOMPARE(test::fieldColumn(m->lines(), "Amount"), (QVector<QString>{"10", "3"}));
        // The operation's first line does have a sum, 120, so an empty column here shows that it
        // is left out on purpose and not for want of data.
        QCOMPARE(test::fieldColumn(m->lines(), "SummWare"), (QVector<QString>{"", ""}));
        // The same name is expected as issuer and as consumer. A missing organisation leaves both
        // empty, and the address, INN, signatures and OKPO with them.
        const QString org = defaultOrg ? QStringLiteral("ООО Альфа") : QString();
        QCOMPARE(text("OrgName"), org);
        QCOMPARE(text("OrgName2"), org);
        QCOMPARE(text("Address2"), defaultOrg ? QStringLiteral("Москва") : QString());
        QCOMPARE(text("INN2"), defaultOrg ? QStringLiteral("7701234567") : QString());
        QCOMPARE(text("Chif"), defaultOrg ? QStringLiteral("Петров") : QString());
        QCOMPARE(text("Buh"), defaultOrg ? QStringLiteral("Сидорова") : QString());
        QCOMPARE(text("OKPO"), defaultOrg ? QStringLiteral("123") : QString());
        QCOMPARE(text("Bank"), defaultBank ? QStringLiteral("Банк А") : QString());
        QCOMPARE(text("BIK"), defaultBank ? QStringLiteral("44525999") : QString());
        QCOMPARE(text("Acc"), defaultBank ? QStringLiteral("40701") : QString());
        QCOMPARE(text("CorAcc"), defaultBank ? QStringLiteral("30102") : QString());
    }

    // The consumer is the issuing organisation until the user types another; choosing the organisation
    // again puts it back, with the chosen one's bank.
    void consumerFollowsOrganisationUntilEdited() {
        const auto m = loadNew(QStringLiteral("ООО Бета"), true, true);
        ClientDataSet& h = m->header();
        h.edit();
        // Changes the consumer in the way a user would, through edit and post. The issuing
        // organisation must not follow, which the two comparisons after the post show.
        h.fieldByName("OrgName2")->setValue(QStringLiteral("ЗАО Гамма"));
        h.post();
        QCOMPARE(h.fieldByName("OrgName2")->asString(), QStringLiteral("ЗАО Гамма"));
        QCOMPARE(h.fieldByName("OrgName")->asString(), QStringLiteral("ООО Альфа"));
        // Has to be queued before applyOrg(), which asks for the chosen organisation's default
        // bank. The 0 says there is none.
        m_s->server.answer(method::Doc_OrgBankGetDef, 0);
        // Filled by position: id, name, INN, then the head as the fifth value and the address as
        // the ninth. The nulls keep the later values in their places.
        DocOrgChoice other{9,
                           QStringLiteral("ООО Дельта"),
                           7709000001LL,
                           Value(),
                           QStringLiteral("Орлов"),
                           Value(),
                           Value(),
                           Value(),
                           QStringLiteral("Тверь")};
        // Overwrites the typed "ЗАО Гамма": choosing an organisation counts as a fresh start for
        // the consumer's name, address and INN.
        m->applyOrg(other);
        QCOMPARE(h.fieldByName("OrgName2")->asString(), QStringLiteral("ООО Дельта"));
        QCOMPARE(h.fieldByName("Address2")->asString(), QStringLiteral("Тверь"));
        QCOMPARE(h.fieldByName("INN2")->asString(), QStringLiteral("7709000001"));
        QCOMPARE(h.fieldByName("id_Doc_Org")->value(), Value(9));
        // No default bank: the bank stays as it was.
        QCOMPARE(h.fieldByName("Bank")->asString(), QStringLiteral("Банк А"));
    }

    // "Doc_WarrantEdit" gets the id first, then the header in its own order, "id_Doc_Org" last, inside one
    // transaction with the lines stamped with the new id.
    void saveSendsThirtyArguments() {
        const auto m = loadNew(QStringLiteral("ООО Бета"), true, true);
        // These 29 names and the id in front of them make the 30 arguments. Arguments are matched
        // by position, so swapping two names here changes what is expected to reach the server.
        const QStringList order{"GarbDate",       "PspDate",  "Doc_Date", "DateTo", "BIK",       "id_Oper",
                                "id_UserCreator", "INN",      "Chif",     "Buh",    "PspSer",    "PspNum",
                                "PspOwner",       "CorAcc",   "customer", "FIO",    "GarbNum",   "Acc",
                                "Bank",           "OKPO",     "Person",   "Post",   "Doc_Num",   "OrgName",
                                "Address",        "OrgName2", "Address2", "INN2",   "id_Doc_Org"};
        ClientDataSet& h = m->header();
        h.edit();
        h.fieldByName("FIO")->setValue(QStringLiteral("Ершов И. П."));
        h.fieldByName("GarbNum")->setValue(QStringLiteral("Г-7"));
        h.fieldByName("PspDate")->setValue(DateTime::fromDate(2010, 5, 6));
        h.post();
        // Counted after the load, so that mid(calls) below shows the calls of the save alone.
        const int calls = static_cast<int>(m_s->server.methods().size());
        // The answer is the id the server gives to the new document. The model must take it over
        // as docId() and write it into the lines before they are sent.
        m_s->server.answer(method::Doc_WarrantEdit, 42);
        QVERIFY(m->save());
        QCOMPARE(m->docId(), 42);
        QCOMPARE(m_s->server.methods().mid(calls),
                 (QStringList{"BeginTruns", method::Doc_WarrantEdit, "CommitTrans"}));
        // The last call is CommitTrans, so the save method is the one before it. The lines do not
        // appear among the calls; they are recorded in applied().
        const auto& save = m_s->server.calls()[m_s->server.calls().size() - 2];
        QCOMPARE(save.args.size(), 30);
        // A document not yet stored is sent with the id -1.
        QCOMPARE(save.args[0], Value(-1));
        // order[i] is argument i + 1 because the id takes place 0. The field name is given as the
        // message, so a failure tells which argument is out of place.
        for (int i = 0; i < order.size(); ++i)
            QVERIFY2(save.args[i + 1] == h.fieldByName(order[i])->value(), qPrintable(order[i]));
        // The loop compares the arguments with the header itself, so a wrong header would pass
        // unnoticed. These fixed values pin down four places: "id_Oper" is order[5] and so
        // argument 6, the user is 7, "FIO" is 16 and "id_Doc_Org" is 29.
        QCOMPARE(save.args[6], Value(30));
        QCOMPARE(save.args[7], Value(7));
        QCOMPARE(save.args[16], Value(QStringLiteral("Ершов И. П.")));
        QCOMPARE(save.args[29], Value(5));
        // Both operation lines are sent as changes. Index 1 is "id_Warrant", which must hold 42
        // and not the -1 of the unsaved header.
        const ChangePacket& sent = m_s->server.applied().last().changes;
        QCOMPARE(sent.changes.size(), 2);
        for (const RowChange& c : sent.changes)
            QCOMPARE(c.newValues[1], Value(42));
    }

    void requiredFieldsInOrder_data() {
        QTest::addColumn<QStringList>("empty");
        QTest::addColumn<QString>("named");
        // Pairs a field with the caption the message shows for it. Emptying one field at a time
        // proves that it is required by itself and that no other caption is named.
        const std::pair<const char*, const char*> single[] = {
            {"DateTo", "Срок действия"}, {"FIO", "Фамилия, имя, отчество"}, {"customer", "Поставщик"},
            {"PspDate", "Дата выдачи"},  {"BIK", "БИК"},                     {"Chif", "Руководитель предприятия"}};
        for (const auto& [field, caption] : single)
            QTest::newRow(field) << QStringList{QString::fromLatin1(field)} << QString::fromUtf8(caption);
        // Named in the order they are checked, however they were emptied; the first takes the focus.
        QTest::newRow("the bank and the passport date")
            << QStringList{"CorAcc", "Bank", "PspDate", "Acc", "BIK"}
            << QStringLiteral("Дата выдачи\nБИК\nБанк\nРас. счет №\nКор. счет");
    }
    // With every other field filled, OK stops at the ones left empty and names each of them under the
    // message; a supplier left empty by an operation without a representative stops it too.
    void requiredFieldsInOrder() {
        // The operation has a representative here, so "customer" starts filled and is empty only
        // in the row that clears it.
        QFETCH(QStringList, empty);
        QFETCH(QString, named);
        const auto m = loadNew(Value(QStringLiteral("ООО Бета")), true, true);
        ClientDataSet& h = m->header();
        h.edit();
        // Loading fills the number, the organisation and its bank. These five texts and the two
        // dates below complete the fields that checkDoc() asks for.
        for (const char* f : {"FIO", "Post", "PspSer", "PspNum", "PspOwner"})
            h.fieldByName(f)->setValue(QStringLiteral("x"));
        h.fieldByName("DateTo")->setValue(DateTime::fromDate(2026, 4, 1));
        h.fieldByName("PspDate")->setValue(DateTime::fromDate(2010, 4, 1));
        h.post();
        // The document must pass before anything is cleared. Otherwise a field forgotten above
        // would add its caption to the message and blur what the row is about.
        QVERIFY(m->checkDoc().passed());
        h.edit();
        for (const QString& f : empty)
            h.fieldByName(f)->setValue(Value());
        h.post();
        const ModelCheck c = m->checkDoc();
        QVERIFY(!c.passed());
        QCOMPARE(c.caption, QStringLiteral("Введены не все данные"));
        QCOMPARE(c.text, QStringLiteral("Введены не все данные. Заполните все неоходимые поля:\n") + named);
        // The field to focus is the first in checking order, not in clearing order: the list of
        // five starts with "CorAcc", but "PspDate" is checked first.
        QCOMPARE(c.field, empty.size() == 1 ? empty[0] : QStringLiteral("PspDate"));
    }

    // A saved power of attorney whose consumer alone was edited asks with the line of "Организация".
    void editedConsumerIsConfirmed() {
        // Two packets are enough for a stored document: its row, with id 12, and its lines. Any
        // further read would find nothing queued for it.
        m_s->server.rows(provider::dsDoc_Warrant, warrantHeader(12));
        m_s->server.rows(provider::dsDoc_WarrantWare, warrantLines());
        PowerOfAttorneyModel m(m_s->session);
        TDocPrintParams params;
        // Giving id_Doc instead of id_Oper is what makes load() open the stored document.
        params.id_Doc = 12;
        m.load(params, nullptr, nullptr);
        QVERIFY(m_s->server.exhausted()); // neither the operation nor the organisation is read
        QCOMPARE(m.caption(), QStringLiteral("Доверенность №Д-1"));
        // The edit is deliberately left without a post, so pendingChanges() has to count a value
        // that is still being typed.
        m.header().edit();
        m.header().fieldByName("OrgName2")->setValue(QStringLiteral("ЗАО Гамма"));
        const QStringList changes = m.pendingChanges();
        // Checked before changes[0] is read. It also shows that changing the consumer does not
        // bring in the issuer's name, address or INN as further changes.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes[0], QStringLiteral("изменено Организация: \"не задано\" -> \"ЗАО Гамма\""));
    }
};

RAVEL_TEST_GUILESS_MAIN(tst_PowerOfAttorneyModel)

} // namespace tst_powerofattorneymodel

#include "tst_powerofattorneymodel.moc"
