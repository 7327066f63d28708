#include "operations/ware/model/OneWareSettings.h"
#include "platform/settings/IniFile.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_ware3settings {

using namespace ravel;

// Where "Отоварить" puts the ware it makes: the installation's ini file names the warehouse, category and
// measure; what it leaves out keeps the catalogs' first ids.
class tst_Ware3Settings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void iniOverridesOnlyWhatItNames_data();
    void iniOverridesOnlyWhatItNames();
};

void tst_Ware3Settings::iniOverridesOnlyWhatItNames_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QList<qint64>>("expected"); // warehouse, category, measure
    QTest::newRow("no file section") << QByteArray("[Other]\nWarehouse=5\n") << QList<qint64>{151, 3756, 99};
    QTest::newRow("every key") << QByteArray("[OneWare]\nWarehouse=152\nWareCategory=4\nMeasure=7\n")
                               << QList<qint64>{152, 4, 7};
    QTest::newRow("one key, another case")
        << QByteArray("[oneware]\nmeasure=100\n") << QList<qint64>{151, 3756, 100};
    QTest::newRow("text that is no number keeps the default")
        << QByteArray("[OneWare]\nWarehouse=склад\nWareCategory=12\n") << QList<qint64>{151, 12, 99};
}

// Catches a key read under another name, a value landing in the wrong setting, and a missing key that
// loses its default.
void tst_Ware3Settings::iniOverridesOnlyWhatItNames() {
    QFETCH(QByteArray, ini);
    QFETCH(QList<qint64>, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ravel.ini"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(ini);
    f.close();
    OneWareSettings s;
    s.read(IniFile(path));
    QCOMPARE((QList<qint64>{s.Warehouse, s.WareCategory, s.Measure}), expected);

    // What is written reads back the same.
    IniFile out(dir.filePath(QStringLiteral("copy.ini")));
    s.write(out);
    QVERIFY(out.save());
    OneWareSettings back;
    back.Warehouse = back.WareCategory = back.Measure = 0;
    back.read(IniFile(out.path()));
    QCOMPARE((QList<qint64>{back.Warehouse, back.WareCategory, back.Measure}), expected);
}

RAVEL_TEST_GUILESS_MAIN(tst_Ware3Settings)

} // namespace tst_ware3settings

#include "tst_ware3settings.moc"
