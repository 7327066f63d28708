#pragma once

#include "core/Openers.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QWidget>

namespace ravel::test {

/// The first row's key of a table in the trade business.
inline qint64 firstInTrade(const TestServer& server, const char* table, const char* key) {
    return server
        .scalar(QStringLiteral("SELECT MIN(%1) FROM %2 WHERE id_business = 1")
                    .arg(QLatin1String(key), QLatin1String(table)))
        .toInt();
}

/// Makes the object selector answer with the first object of the first kind its mask offers.
inline void pickFirstObjectOfKind(const TestServer& server) {
    Openers::get().SelectObject.set([&server](QWidget*, int mask, const Value&, TSelectedObj& obj) {
        const struct {
            int kind;
            const char* table;
            const char* key;
        } kinds[] = {{2, "Acc_Acc", "id_Acc"},
                     {3, "WH_WareHouse", "id_Warehouse"},
                     {4, "MN_Manufact", "id_Manufact"},
                     {7, "CA_Repr", "id_Repr"},
                     {8, "PL_Goods", "id_Goods"}};
        for (const auto& k : kinds)
            if (mask & (1 << k.kind)) {
                obj.ID = firstInTrade(server, k.table, k.key);
                obj.ObjType = static_cast<quint8>(k.kind);
                obj.Name = QString::fromLatin1(k.table);
                return true;
            }
        return false;
    });
}

/// Selects the item of a child combo box shown as `text`; false when it has none.
inline bool chooseText(QWidget& w, const char* box, const QString& text) {
    auto* b = child<QComboBox>(w, box);
    const int at = b->findText(text);
    if (at < 0)
        return false;
    b->setCurrentIndex(at);
    return true;
}

/// Deletes the top-level windows of the given classes.
template <class... Windows> void deleteTopLevels() {
    // Collected first: deleting a window deletes its own top-level children too.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if ((qobject_cast<Windows*>(w) || ...))
            windows.append(w);
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
}

} // namespace ravel::test
