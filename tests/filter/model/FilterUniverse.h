#pragma once

#include "platform/data/DataPacket.h"

#include <QTest>

// A small universe as "dsGetObj" and "dsGetUnivPropList" give it: operations at the root (relation 1), their
// counterparty (5) and its group below it (6), the budget lines as a detail (7), the other party (9, the
// same object kind as 5), and the extra data (10). Properties Dig3 and Str1 of the root take their names
// from a business's dictionary.
namespace filtertest {

inline constexpr int Univ = 1;
inline constexpr int OperObj = 100;
inline constexpr int CAObj = 200;
inline constexpr int GroupObj = 300;
inline constexpr int LineObj = 400;
inline constexpr int ExtObj = 500;

inline constexpr int RelOper = 1;
inline constexpr int RelCA = 5;
inline constexpr int RelGroup = 6;
inline constexpr int RelLine = 7;
inline constexpr int RelRepr = 9;
inline constexpr int RelExt = 10;

// Property ids.
inline constexpr int PDate = 1;
inline constexpr int PSumm = 2;
inline constexpr int PNum = 3;
inline constexpr int PComment = 4;
inline constexpr int PVisa = 5;
inline constexpr int PDig3 = 6;
inline constexpr int PStr1 = 7;
inline constexpr int PCAName = 11;
inline constexpr int PCity = 12;
inline constexpr int PStreet = 13;
inline constexpr int PHouse = 14;
inline constexpr int PGroupName = 21;
inline constexpr int PLineSumm = 31;
inline constexpr int PLineItem = 32;
inline constexpr int PExtText = 41;

ravel::DataPacket relations();
ravel::DataPacket properties();

// The columns of a table of single conditions: the property (0: the object of the relation), the relation,
// the operator's code, the two values, and the text the condition is expected to give.
inline void addConditionColumns() {
    QTest::addColumn<int>("prop");
    QTest::addColumn<int>("rel");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("par1");
    QTest::addColumn<QString>("par2");
    QTest::addColumn<QString>("expected");
}

} // namespace filtertest
