/*
 * Drives CounterpartyPropModel against a test server that is seeded anew for every test and data
 * row, and checks the outcome both in the model and by SQL on the stored tables. A test loads an
 * id, or -1 for a new counterparty, hands over the business, fields, group and page rows, and then
 * calls check(), changeList() or save(). The model works through the logged-in m_dm, so server,
 * seed data and login have to be in place, in that order, before a model is made.
 */
#include "catalogs/base/model/CaTexts.h"
#include "catalogs/counterparties/model/CounterpartyPropModel.h"
#include "core/TDM.h"
#include "platform/data/Field.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_counterpartymodel {

using namespace ravel;

// The counterparty's rules driven through its model alone: the executable runs without a QApplication,
// so any widget the model made would abort it.

constexpr qint64 Trade = server::DemoSeed::TradeBusinessId;

class tst_CounterpartyModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void checkNamesTheFirstBrokenRule_data();
    void checkNamesTheFirstBrokenRule();
    void changeListNamesTheRecordAndItsPages();
    void newCounterpartyIsSavedWithItsPages();
    void refusedPageRollsBackAndKeepsEdits();
    void filterAndCurrentRowOutliveTheSave_data();
    void filterAndCurrentRowOutliveTheSave();
    void insertItemGivesTheQuotedText_data();
    void insertItemGivesTheQuotedText();

private:
    // Asks the test server instead of the model, so the number tells what was really stored and
    // not what the model believes it saved.
    qint64 scalar(const QString& sql, std::initializer_list<Value> args = {}) {
        return m_server->scalar(sql, args).toInt();
    }
    // Looks the id up by name so that no test depends on the order of seeding; the name has to be
    // one that the demo data holds.
    qint64 idOf(const QString& name) {
        return scalar("SELECT id_ContrAgent FROM CA_ContrAgent WHERE Name = ?", {name});
    }

    // Declared before m_dm so that, even without cleanup(), the client is destroyed first: members
    // go in reverse order.
    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
};

void tst_CounterpartyModel::init() {
    m_server = std::make_unique<test::TestServer>();
    {
        // The block closes this direct connection to the database file before the client logs in.
        server::Database db;
        db.open(m_server->dbPath());
        server::DemoSeed::seedCatalogs(db);
        server::DemoSeed::seedCounterparties(db);
    }
    m_dm = std::make_unique<TDM>();
    // A failure here makes QtTest skip the test function, so no test runs with a client that is
    // not logged in.
    QVERIFY(test::logIn(*m_dm, *m_server, "admin", "admin"));
}

void tst_CounterpartyModel::cleanup() {
    // The client goes before the server it is logged in to.
    m_dm.reset();
    m_server.reset();
}

void tst_CounterpartyModel::checkNamesTheFirstBrokenRule_data() {
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    // Three spaces must count as no name at all. In these rows an empty text means that no rule is
    // broken.
    QTest::newRow("blank") << false << "   " << CaTexts::CapNotAllData << CaTexts::TxtNoName;
    QTest::newRow("taken in the business")
        << false << "ООО «Василек»" << CaTexts::CapNameExists << TxtCANameTaken;
    QTest::newRow("free") << false << "ООО «Одуванчик»"
                          << ""
                          << "";
    // The same name as in the "taken" row, but the loaded record is its owner, so the duplicate
    // search has to leave that record out.
    QTest::newRow("existing keeps its own name") << true << "ООО «Василек»"
                                                 << ""
                                                 << "";
}

// Catches a blank name let through, a duplicate missed, and an existing counterparty taken for its own
// duplicate.
void tst_CounterpartyModel::checkNamesTheFirstBrokenRule() {
    QFETCH(bool, existing);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    CounterpartyPropModel model(*m_dm);
    model.setBusiness(int(Trade));
    model.load(existing ? int(idOf("ООО «Василек»")) : -1);
    // Loading must leave the model in the trading business for the new and the existing record
    // alike, since the "taken" row is about names within a business.
    QCOMPARE(model.business(), int(Trade));
    CounterpartyFields f = model.fields();
    f.name = name;
    model.setFields(f);
    const ModelCheck check = model.check();
    QCOMPARE(check.caption, caption);
    QCOMPARE(check.text, text);
    // Both failing rows break a rule about the name, so the field reported with the message has to
    // be "Name"; a passing row has no field to compare.
    if (!text.isEmpty())
        QCOMPARE(check.field, QStringLiteral("Name"));
}

// Catches an untouched record listed as changed, values missing from the name's line, and the pages'
// changes left out of the confirmation.
void tst_CounterpartyModel::changeListNamesTheRecordAndItsPages() {
    CounterpartyPropModel model(*m_dm);
    model.load(int(idOf("ООО «Василек»")));
    QVERIFY(!model.isNew());
    QCOMPARE(model.groupName(), QStringLiteral("Покупатели"));
    // Handing back the same values must not count as a change: the list depends on differing
    // values, not on setFields() having been called.
    model.setFields(model.fields());
    QCOMPARE(model.changeList(), QStringList());

    CounterpartyFields f = model.fields();
    QCOMPARE(f.addr, QStringLiteral("г. Калуга"));
    f.name = QStringLiteral("ООО «Ромашка и Василек»");
    f.addr = QStringLiteral("г. Тула");
    model.setFields(f);
    model.cdsCAComment.append();
    model.cdsCAComment.fieldByName("Comment")->setValue(Value("Переехали"));
    model.cdsCAComment.fieldByName("CommentType")->setValue(Value(1));
    model.cdsCAComment.post();
    // The name is listed with its old and new value, the address only as changed, and the added
    // comment as one line for its whole page. The comparison also fixes this order.
    QCOMPARE(model.changeList(),
             (QStringList{"изменено Наименование: \"ООО «Василек»\" -> \"ООО «Ромашка и Василек»\"",
                          "изменено адрес", CaTexts::TxtCommentsChanged}));
    QVERIFY2(model.save(), qPrintable(model.lastError()));
    // Name and address are tested in one row, so a count of 1 shows that both edits reached the
    // same record.
    QCOMPARE(scalar("SELECT COUNT(*) FROM CA_ContrAgent WHERE Name = 'ООО «Ромашка и Василек»' AND "
                    "Addr = 'г. Тула'"),
             1);
    QCOMPARE(scalar("SELECT COUNT(*) FROM CA_Comment WHERE id_ContrAgent = ? AND Comment = 'Переехали'",
                    {model.id()}),
             1);
}

// Catches a new counterparty stored without its own flag, group or business, or with a blank address.
void tst_CounterpartyModel::newCounterpartyIsSavedWithItsPages() {
    const qint64 group = scalar("SELECT id_Group FROM Obj_Group WHERE GrpKind = 5 AND Name = 'Прочие'");
    CounterpartyPropModel model(*m_dm);
    model.load(-1);
    // Set after load() here, while the name check sets it before; both orders have to work.
    model.setBusiness(int(Trade));
    model.setOwn(true);
    CounterpartyFields f = model.fields();
    QVERIFY(!f.disabled);
    QVERIFY(!f.showInRoot);
    f.name = QStringLiteral("ООО «Свое»");
    // Two spaces, expected below as NULL in Addr and not as a blank string.
    f.addr = QStringLiteral("  ");
    model.setFields(f);
    model.setGroup(Value(group), QStringLiteral("Прочие"));
    model.cdsCAContact.append();
    model.cdsCAContact.fieldByName("FIO")->setValue(Value("Иван Петров"));
    model.cdsCAContact.fieldByName("Phone")->setValue(Value("123"));
    model.cdsCAContact.post();
    QVERIFY(model.check().passed());
    QVERIFY2(model.save(), qPrintable(model.lastError()));
    // save() replaces the -1 of a new record by the stored id, which the queries below rely on.
    QVERIFY(model.id() > 0);
    // The count is 1 only if business, group, own flag and empty address all hold for this id; one
    // lost value makes it 0.
    QCOMPARE(scalar("SELECT COUNT(*) FROM CA_ContrAgent WHERE id_ContrAgent = ? AND id_business = ? AND "
                    "id_CAGroup = ? AND isOwn = 1 AND Addr IS NULL",
                    {model.id(), Trade, group}),
             1);
    QCOMPARE(scalar("SELECT COUNT(*) FROM CA_Contact WHERE id_ContrAgent = ?", {model.id()}), 1);
}

// Catches a counterparty left behind by a refused contact, and edits lost with the rollback.
void tst_CounterpartyModel::refusedPageRollsBackAndKeepsEdits() {
    CounterpartyPropModel model(*m_dm);
    model.load(-1);
    model.setBusiness(int(Trade));
    CounterpartyFields f;
    f.name = QStringLiteral("ООО «Неудачное»");
    model.setFields(f);
    model.setGroup(Value(-1), QString());
    // This contact gets no Phone, which is what makes the server refuse it.
    model.cdsCAContact.append();
    model.cdsCAContact.fieldByName("FIO")->setValue(Value("Без Телефона"));
    model.cdsCAContact.post();
    // Counted just before the save, so a counterparty that survives the refusal shows up as one
    // more.
    const qint64 before = scalar("SELECT COUNT(*) FROM CA_ContrAgent");
    QVERIFY(!model.save());
    QCOMPARE(model.lastError(), CaTexts::TxtContactsSaveError);
    // The id must not name a counterparty that was rolled back; the model still stands for a new
    // one.
    QCOMPARE(model.id(), -1);
    QCOMPARE(scalar("SELECT COUNT(*) FROM CA_ContrAgent"), before);
    QCOMPARE(model.fields().name, QStringLiteral("ООО «Неудачное»"));
    // The contact is still pending, so it can be corrected and saved again.
    QCOMPARE(model.cdsCAContact.changeCount(), 1);
}

void tst_CounterpartyModel::filterAndCurrentRowOutliveTheSave_data() {
    QTest::addColumn<bool>("refused");
    QTest::newRow("stored") << false;
    QTest::newRow("refused by the server") << true;
}

// Catches a save that leaves the user's filter of a page switched off or moves him to another row, and
// one that stamps only the rows the filter shows.
void tst_CounterpartyModel::filterAndCurrentRowOutliveTheSave() {
    QFETCH(bool, refused);
    CounterpartyPropModel model(*m_dm);
    model.load(-1);
    model.setBusiness(int(Trade));
    CounterpartyFields f;
    f.name = QStringLiteral("ООО «Фильтр»");
    model.setFields(f);
    model.setGroup(Value(-1), QString());
    ClientDataSet& contacts = model.cdsCAContact;
    for (const char* fio : {"Анна", "Борис", "Вера", "Галина"}) {
        contacts.append();
        contacts.fieldByName("FIO")->setValue(Value(fio));
        // Without a phone the server refuses the contact, here the one the filter hides.
        if (!refused || QByteArray(fio) != "Борис")
            contacts.fieldByName("Phone")->setValue(Value("1"));
        contacts.post();
    }
    contacts.setFilter("[FIO] <> 'Борис'");
    contacts.setFiltered(true);
    QVERIFY(contacts.locate("FIO", Value("Вера")));
    // The filter hides the second of the four contacts, leaving Анна, Вера and Галина; record
    // numbers start at 1 and count visible rows, so Вера is 2.
    QCOMPARE(contacts.recNo(), 2);

    QCOMPARE(model.save(), !refused);
    QVERIFY(contacts.filtered());
    QCOMPARE(contacts.recordCount(), 3);
    QCOMPARE(contacts.fieldByName("FIO")->asString(), QStringLiteral("Вера"));
    if (refused) {
        QCOMPARE(model.lastError(), CaTexts::TxtContactsSaveError);
        // All four rows are still pending, the hidden one included, although recordCount() gives
        // 3.
        QCOMPARE(contacts.changeCount(), 4);
    } else {
        // The hidden contact must carry the new counterparty's id too, hence 4 and not the 3
        // visible rows.
        QCOMPARE(scalar("SELECT COUNT(*) FROM CA_Contact WHERE id_ContrAgent = ?", {model.id()}), 4);
    }
}

void tst_CounterpartyModel::insertItemGivesTheQuotedText_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::newRow("group name") << CaTexts::ItemInsert + "\"Покупатели\""
                                << "Покупатели";
    // The text runs from the first quote to the last, so the inner pair around Лес stays.
    QTest::newRow("quotes inside") << CaTexts::ItemInsert + "\"ООО \"Лес\"\""
                                   << "ООО \"Лес\"";
    // Qt menus mark the shortcut letter with "&", which must not end up in the inserted text.
    QTest::newRow("accelerator") << CaTexts::ItemInsert + "\"&Склад\""
                                 << "Склад";
}

// Catches an insert that keeps the menu's wording or cuts an inner quote.
void tst_CounterpartyModel::insertItemGivesTheQuotedText() {
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QCOMPARE(CounterpartyPropModel::insertItemText(caption), text);
    // An empty and a blank source both give no menu item, so the list is empty.
    QCOMPARE(CounterpartyPropModel::insertItems(QString(), QStringLiteral("  ")), QStringList());
}

RAVEL_TEST_GUILESS_MAIN(tst_CounterpartyModel)

} // namespace tst_counterpartymodel

#include "tst_counterpartymodel.moc"
