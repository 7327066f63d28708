#include "costing/invreports/model/MaterialNorms.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/sheet/SpreadsheetOpener.h"
#include "tests/support/TestMain.h"
#include "tests/support/WorkbookDump.h"

#include <QTemporaryDir>
#include <QtTest>

namespace tst_materialnorms {

using namespace ravel;

// One report row as "dsBuh" answers it: name, measure, day, quantity, sum.
struct NormsRow {
    QString name;
    QString measure;
    QDate day;
    double amount;
    double sum;
};

// The report datasets as the order window holds them after "Пересчитать", with its display formats.
void fillNorms(ClientDataSet& ds, const QVector<NormsRow>& rows) {
    ds.addField(QStringLiteral("GName"), FieldType::String, 255);
    ds.addField(QStringLiteral("MSName"), FieldType::String, 255);
    ds.addField(QStringLiteral("DateCreate"), FieldType::DateTime)
        ->setDisplayFormat(QStringLiteral("dd.mm.yyyy"));
    ds.addField(QStringLiteral("Amount"), FieldType::Float)->setDisplayFormat(QStringLiteral("0.00"));
    ds.addField(QStringLiteral("Summ"), FieldType::Float)->setDisplayFormat(QStringLiteral("0.00"));
    ds.createDataSet();
    for (const NormsRow& r : rows) {
        ds.append();
        ds.fieldByName(QStringLiteral("GName"))->setValue(Value(r.name));
        ds.fieldByName(QStringLiteral("MSName"))->setValue(Value(r.measure));
        if (r.day.isValid())
            ds.fieldByName(QStringLiteral("DateCreate"))
                ->setValue(Value(DateTime::fromQDateTime(QDateTime(r.day, QTime(14, 30)))));
        ds.fieldByName(QStringLiteral("Amount"))->setValue(Value(r.amount));
        ds.fieldByName(QStringLiteral("Summ"))->setValue(Value(r.sum));
        ds.post();
    }
}

// The material norms sheet of an order against golden workbooks: where each block lands for the rows
// there are, the look of each cell, and the figures as numbers rounded as the grid shows them.
class tst_MaterialNorms : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sheetMatchesTheGolden_data();
    void sheetMatchesTheGolden();
};

void tst_MaterialNorms::sheetMatchesTheGolden_data() {
    QTest::addColumn<QVector<NormsRow>>("materials");
    QTest::addColumn<QVector<NormsRow>>("products");
    QTest::addColumn<QString>("golden");
    // 12.504 shows as 12,50 and arrives as 12.5; a fraction of a kopeck is not carried into the sheet.
    QTest::newRow("three materials, two products")
        << QVector<NormsRow>{{"Пленка полипропиленовая", "кг", {}, 12.504, 1050.456},
                             {"Краска триадная", "кг", {}, 2.5, 700},
                             {"Клише фотополимерное", "шт", {}, 2, 1000}}
        << QVector<NormsRow>{{"Пакет ламинированный", "шт", QDate(2024, 5, 2), 600, 0},
                             {"Пакет ламинированный", "шт", QDate(2024, 5, 3), 400.25, 0}}
        << "norms_3_2.txt";
    QTest::newRow("no materials") << QVector<NormsRow>{}
                                  << QVector<NormsRow>{{"Пакет ламинированный", "шт", QDate(2024, 5, 2), 600,
                                                        0}}
                                  << "norms_0_1.txt";
}

void tst_MaterialNorms::sheetMatchesTheGolden() {
    QFETCH(QVector<NormsRow>, materials);
    QFETCH(QVector<NormsRow>, products);
    QFETCH(QString, golden);
    ClientDataSet m;
    ClientDataSet p;
    fillNorms(m, materials);
    fillNorms(p, products);
    MaterialNormsInput in;
    in.orderNumber = QStringLiteral("1001");
    in.materials = &m;
    in.products = &p;
    in.plateCost = 500;
    in.filmCost = 1.755;
    in.factHoursText = QStringLiteral("12,50");
    QTemporaryDir dir;
    QStringList opened;
    SpreadsheetOpener::setDocumentsFolder(dir.path());
    SpreadsheetOpener::setOpenHook([&](const QString& path) { opened << path; });
    const QString path = MaterialNormsToExcel(in);
    SpreadsheetOpener::setOpenHook({});
    SpreadsheetOpener::setDocumentsFolder({});
    QCOMPARE(opened, QStringList{path});
    test::compareWithGolden(test::dumpWorkbook(path), QStringLiteral(RAVEL_TEST_DATA), golden);
}

RAVEL_TEST_GUILESS_MAIN(tst_MaterialNorms)

} // namespace tst_materialnorms

#include "tst_materialnorms.moc"
