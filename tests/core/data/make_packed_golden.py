#!/usr/bin/env python3
# Writes the packed-record golden files from the byte layouts, independently of the C++ packer.
import struct

def variant(vt, payload=b''):
    return struct.pack('<H6x', vt) + payload.ljust(8, b'\0')

def short(text, cap):
    b = text.encode('cp1251')[:cap]
    return bytes([len(b)]) + b.ljust(cap, b'\0')

# V_Arc_OP_Oper_Ware: ids 11, 22, 33, -1; amount 2.5 (double), price currency 12.3456, PriceInv Null, SummSys empty.
ware = (struct.pack('<iiii', 11, 22, 33, -1) + variant(5, struct.pack('<d', 2.5)) +
        variant(6, struct.pack('<q', 123456)) + variant(1) + variant(0))
assert len(ware) == 80
open('arc_oper_ware.bin', 'wb').write(ware + b'\0')

# V_AF: a few fields set, everything else zero.
af = bytearray(3054)
af[0:4] = struct.pack('<i', 978)
af[4:8] = struct.pack('<i', 4242)
# 2024-03-15 = OLE 45366
af[8:24] = variant(7, struct.pack('<d', 45366.0))
af[24:75] = short('X' * 60, 50)
af[75:91] = variant(3, struct.pack('<i', 7))
af[91:347] = short('ООО "Ромашка"', 255)
af[603:619] = variant(6, struct.pack('<q', 7701234567 * 10000))
af[619:635] = variant(1)
af[2782:3038] = short('Иванова И.И.', 255)
af[3038:3054] = variant(11, struct.pack('<h', -1))
open('af.bin', 'wb').write(bytes(af) + b'\0')

# Every field of every record set, so that a reader with a wrong offset, slot or name cannot pass: a text
# field holds its own name, an integer or Variant field the code of its name (an OLE date for the date
# fields). Offsets are given as laid down, and checked to follow each other.
ARC_OPER = """
0 id_OperParent v; 16 id_Arc v; 32 id_Oper v; 48 DateCreate v; 64 RealDataCreate v; 80 id_LC_Oper v;
96 OperVid v; 112 id_Replicator v; 128 id_UserCreator v; 144 id_business v; 160 DateLocal v;
176 Correct v; 192 OperTypeIn v; 208 Id_CurrencyOper v; 224 PriceOper v; 240 RateOper v;
256 Id_CurrencySys v; 272 SummSys v; 288 RateSys v; 304 id_Acc v; 320 id_Warehouse v;
336 id_Manufact v; 352 id_Repr v; 368 id_ContrAgent_ex v; 384 id_Acc_Ext v; 400 id_Warehouse_Ext v;
416 id_Manufact_Ext v; 432 id_FormalDistrib v; 448 id_FuncDistrib v; 464 id_UserChecker v;
480 CheckDate v; 496 Koeff v; 512 Id_CurrencyInv v; 528 RateInv v; 544 OrdNum v; 560 RateMain v;
""" + ''.join('%d Dig%d v; ' % (576 + 16 * (n - 1), n) for n in range(1, 16)) + \
    ''.join('%d - v; ' % (816 + 16 * n) for n in range(15)) + '1056 VatIn v; 1072 AutoGen v; ' + \
    ''.join('%d Str%d s100; ' % (1088 + 101 * (n - 1), n) for n in range(1, 16))
ARC_OPER_WARE = """
0 id_OperWare i; 4 id_Oper i; 8 id_Measure i; 12 id_Goods i; 16 AmountOper v; 32 PriceOper v;
48 PriceInv v; 64 SummSys v;
"""
WBILL = """
0 id_DocCur i; 4 id_Oper i; 8 Doc_Date v; 24 Doc_Num s50; 75 id_UserCreator v; 91 OrgName s255;
347 Address s255; 603 Bank s255; 859 BIK v; 875 CorAcc s255; 1131 Acc s255; 1387 OKPO s20;
1408 OKPO2 s20; 1429 OKPO3 s20; 1450 RC_Name s255; 1706 RC_Address s255; 1962 RC_Bank s255;
2218 RC_BIK v; 2234 RC_Acc s255; 2490 RC_CorAcc s255; 2746 Payer_Name s255;
3002 Payer_Address s255; 3258 Payer_Bank s255; 3514 Payer_BIK v; 3530 Payer_Acc s255;
3786 Payer_CorAcc s255; 4042 Buh s255; 4298 Checker_post s255; 4554 Checker_Name s255;
4810 Puter_post s255; 5066 Puter_Name s255; 5322 Geter_Post s255; 5578 Geter_FIO s255; 5834 VAT v;
"""
INV = """
0 id_DocCur i; 4 Acc s255; 260 Address s255; 516 Bank s255; 772 Base s255; 1028 Base_Date v;
1044 Base_Num s20; 1065 BIK v; 1081 Buh s255; 1337 CBL_Date v; 1353 CBL_Num s20;
1374 Chif_FIO s255; 1630 Chif_Post s255; 1886 CorAcc s255; 2142 Dept s255; 2398 Doc_Date v;
2414 Doc_Num s50; 2465 ExtDoc_Count v; 2481 Geter_FIO s255; 2737 Geter_Post s255; 2993 id_Oper v;
3009 id_UserCreator v; 3025 OKPD s20; 3046 OKPO s20; 3067 OKPO2 s20; 3088 OKPO3 s20;
3109 OKPO4 s20; 3130 OrgName s255; 3386 Payer_Acc s255; 3642 Payer_Address s255;
3898 Payer_Bank s255; 4154 Payer_BIK v; 4170 Payer_CorAcc s255; 4426 Payer_Name s255;
4682 Puter_Date v; 4698 Puter_Name s255; 4954 Puter_post s255; 5210 RC_Acc s255;
5466 RC_Address s255; 5722 RC_Bank s255; 5978 RC_BIK v; 5994 RC_CorAcc s255; 6250 RC_Date v;
6266 RC_FIO s255; 6522 RC_Name s255; 6778 RC_Post s255; 7034 War_Date v; 7050 War_Name s255;
7306 War_Num s20; 7327 War_Owner s255; 7583 VAT v;
"""
AF = """
0 id_DocCur i; 4 id_Oper i; 8 Doc_Date v; 24 Doc_Num s50; 75 id_UserCreator v; 91 OrgName s255;
347 Address s255; 603 INN v; 619 KPP v; 635 Sender_Name s255; 891 Sender_Address2 s255;
1147 RC_Name s255; 1403 RC_Address2 s255; 1659 ExtDocDate v; 1675 ExtDocNum s50;
1726 Bayer_Name s255; 1982 Bayer_Address s255; 2238 Bayer_INN v; 2254 Bayer_KPP v; 2270 PBUL s255;
2526 Chif s255; 2782 Buh s255; 3038 VAT v;
"""

def name_code(name):
    return sum((k + 1) * ord(c) for k, c in enumerate(name))

def full_record(table, size):
    rec = bytearray()
    for item in filter(None, (t.strip() for t in table.split(';'))):
        off, name, slot = item.split()
        assert int(off) == len(rec), (name, off, len(rec))
        if slot == 'i':
            rec += struct.pack('<i', name_code(name))
        elif slot == 'v' and name == '-':
            rec += variant(0)
        elif slot == 'v' and 'Date' in name:
            rec += variant(7, struct.pack('<d', 40000.0 + name_code(name)))
        elif slot == 'v':
            rec += variant(3, struct.pack('<i', name_code(name)))
        else:
            rec += short(name, int(slot[1:]))
    assert len(rec) == size, (len(rec), size)
    return bytes(rec) + b'\0'

for fname, table, size in [('arc_oper_all.bin', ARC_OPER, 2603), ('arc_oper_ware_all.bin', ARC_OPER_WARE, 80),
                           ('wbill_all.bin', WBILL, 5850), ('inv_all.bin', INV, 7599), ('af_all.bin', AF, 3054)]:
    open(fname, 'wb').write(full_record(table, size))
