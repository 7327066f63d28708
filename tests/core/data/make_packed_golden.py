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
