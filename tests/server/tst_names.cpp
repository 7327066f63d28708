#include "common/Names.h"
#include "server/filter/FilterService.h"
#include "server/main/MainService.h"
#include "server/main/service/ServiceRegistry.h"
#include "tests/support/TestMain.h"

#include <QtTest>
#include <span>

namespace tst_names {

using namespace ravel;
using namespace ravel::server;

// The names the client asks for against what the server registers. A name misspelt in the header, one the
// server dropped or never had, one it serves that the header lacks, or one served by the other object than
// the header says, fails here instead of in front of a user.

QSet<QString> listed(std::span<const names::NameEntry> entries, names::Served object) {
    QSet<QString> out;
    for (const names::NameEntry& e : entries)
        if (e.by == object || e.by == names::Served::Both)
            out.insert(e.name);
    return out;
}

QString joined(const QSet<QString>& names) {
    QStringList sorted(names.cbegin(), names.cend());
    sorted.sort();
    return sorted.join(QStringLiteral(", "));
}

class tst_Names : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void headerAndServerAgree_data();
    void headerAndServerAgree();
    void everyNameIsFoundInAnyCase();

private:
    ServiceRegistry m_main{names::MainObject};
    ServiceRegistry m_filter{names::FilterObject};
};

void tst_Names::initTestCase() {
    registerMainService(m_main);
    registerFilterService(m_filter);
}

void tst_Names::headerAndServerAgree_data() {
    QTest::addColumn<bool>("filter");
    QTest::addColumn<bool>("providers");
    QTest::newRow("providers of the main object") << false << true;
    QTest::newRow("methods of the main object") << false << false;
    QTest::newRow("providers of the filter object") << true << true;
    QTest::newRow("methods of the filter object") << true << false;
}

// Spelling counts although the server looks names up without regard to case: each name is spelt once, as
// the server registers it.
void tst_Names::headerAndServerAgree() {
    QFETCH(bool, filter);
    QFETCH(bool, providers);
    const ServiceRegistry& registry = filter ? m_filter : m_main;
    const names::Served object = filter ? names::Served::Filter : names::Served::Main;
    const QStringList served = providers ? registry.providerNames() : registry.methodNames();
    const QSet<QString> registered(served.cbegin(), served.cend());
    using Entries = std::span<const names::NameEntry>;
    const QSet<QString> header =
        listed(providers ? Entries(names::Providers) : Entries(names::Methods), object);

    const QSet<QString> notServed = header - registered;
    const QSet<QString> notListed = registered - header;
    QVERIFY2(notServed.isEmpty(),
             qPrintable(QStringLiteral("common/Names.h lists for %1 what it does not serve: %2")
                            .arg(registry.objectName(), joined(notServed))));
    QVERIFY2(notListed.isEmpty(), qPrintable(QStringLiteral("%1 serves what common/Names.h does not list: %2")
                                                 .arg(registry.objectName(), joined(notListed))));
}

// A client may spell a name in any case: each is found by its lower- and upper-case spelling and by one
// that alternates, and as itself, never as another one.
void tst_Names::everyNameIsFoundInAnyCase() {
    const auto spellings = [](const QString& name) {
        QString alternating = name;
        for (qsizetype i = 0; i < alternating.size(); i += 2)
            alternating[i] = alternating[i].isUpper() ? alternating[i].toLower() : alternating[i].toUpper();
        return QStringList{name.toLower(), name.toUpper(), alternating};
    };
    for (const ServiceRegistry* registry : {&m_main, &m_filter}) {
        for (const QString& name : registry->methodNames())
            for (const QString& spelt : spellings(name))
                QVERIFY2(registry->method(spelt) && registry->method(spelt)->name == name, qPrintable(spelt));
        for (const QString& name : registry->providerNames())
            for (const QString& spelt : spellings(name))
                QVERIFY2(registry->provider(spelt) && registry->provider(spelt)->name == name,
                         qPrintable(spelt));
        QVERIFY(!registry->method(QStringLiteral("NoSuchMethod")));
        QVERIFY(!registry->provider(QString()));
    }
}

RAVEL_TEST_GUILESS_MAIN(tst_Names)

} // namespace tst_names

#include "tst_names.moc"
