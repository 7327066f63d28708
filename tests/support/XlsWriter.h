/*
 * Builds a small workbook in memory and writes it to disk in one go. The data passes through two
 * layers: first a stream of records for the workbook and its single sheet, then a container of
 * 512-byte sectors that holds this stream. The helpers are static, keep no state and only append
 * bytes, so the order of the calls is the layout of the file. Offsets and sector numbers are
 * worked out from the sizes of the parts, so the parts must be joined in the order those sums
 * assume.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVariant>
#include <QVector>
#include <cstring>

// Writes a small workbook in the old binary spreadsheet format (one sheet of texts and numbers in an OLE
// compound file), so that tests make their .xls fixtures themselves. Texts go in as LABEL records, numbers as
// NUMBER records; no formats, no formulas.
namespace ravel::test {

class XlsWriter {
public:
    /// rows[r][c]: a QString, a number (int or double) or an invalid QVariant for an empty cell.
    static bool write(const QString& path, const QVector<QVector<QVariant>>& rows, const QString& sheet = "Лист1") {
        // An existing file at the path is overwritten. False means that the file could not be
        // opened or that fewer bytes than expected were accepted.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        const QByteArray data = compound(workbook(rows, sheet));
        return f.write(data) == data.size();
    }

private:
    static void u16(QByteArray& b, quint16 v) {
        b.append(char(v & 0xFF));
        b.append(char(v >> 8));
    }
    // Low half first, so the bytes come out little-endian: 0x0600 as a u32 gives 00 06 00 00.
    static void u32(QByteArray& b, quint32 v) {
        u16(b, quint16(v & 0xFFFF));
        u16(b, quint16(v >> 16));
    }
    // The length field counts the body alone, without the four header bytes, and has 16 bits, so a
    // body must stay below 65536 bytes.
    static void record(QByteArray& b, quint16 type, const QByteArray& body) {
        u16(b, type);
        u16(b, quint16(body.size()));
        b.append(body);
    }
    // Adds neither a length nor a terminator; callers write the count of 16-bit units themselves.
    static QByteArray utf16(const QString& s) {
        QByteArray out;
        for (QChar c : s)
            u16(out, c.unicode());
        return out;
    }
    static QByteArray bof(quint16 kind) {
        QByteArray b;
        u16(b, 0x0600);
        u16(b, kind);
        u16(b, 0x0DBB);
        u16(b, 0x07CC);
        u32(b, 0);
        u32(b, 0x06);
        return b;
    }

    static QByteArray workbook(const QVector<QVector<QVariant>>& rows, const QString& sheet) {
        QByteArray globals;
        record(globals, 0x0809, bof(0x0005));
        QByteArray cp;
        u16(cp, 1200);
        record(globals, 0x0042, cp);
        // One font and the sixteen style and one cell format every reader expects.
        QByteArray font;
        u16(font, 200);
        u16(font, 0);
        u16(font, 0x7FFF);
        u16(font, 400);
        u16(font, 0);
        font.append(char(0));
        font.append(char(0));
        font.append(char(0));
        font.append(char(0));
        font.append(char(5));
        font.append(char(1));
        font.append(utf16(QStringLiteral("Arial")));
        for (int i = 0; i < 5; ++i)
            record(globals, 0x0031, font);
        // Entries 0 to 14 get 0xFFF5 and the last one 0x0001. Cells below refer to index 15, so
        // the count and that index must change together.
        for (int i = 0; i < 16; ++i) {
            QByteArray xf;
            u16(xf, 0);
            u16(xf, 0);
            u16(xf, i < 15 ? 0xFFF5 : 0x0001);
            u16(xf, 0x20);
            u16(xf, 0);
            u32(xf, 0);
            u32(xf, 0);
            u16(xf, 0x20C0);
            record(globals, 0x00E0, xf);
        }
        // Start of the sheet's record, kept because the sheet's offset is not known until the
        // globals are complete.
        const int boundAt = globals.size();
        QByteArray bound;
        u32(bound, 0); // patched below
        bound.append(char(0));
        bound.append(char(0));
        bound.append(char(sheet.size()));
        bound.append(char(1));
        bound.append(utf16(sheet));
        record(globals, 0x0085, bound);
        record(globals, 0x000A, {});

        QByteArray ws;
        record(ws, 0x0809, bof(0x0010));
        int cols = 0;
        for (const auto& r : rows)
            cols = std::max(cols, int(r.size()));
        QByteArray dim;
        u32(dim, 0);
        u32(dim, quint32(rows.size()));
        u16(dim, 0);
        u16(dim, quint16(cols));
        u16(dim, 0);
        record(ws, 0x0200, dim);
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c) {
                const QVariant& v = rows[r][c];
                // A skipped cell still uses up its column number, so the cells after it keep their
                // places.
                if (!v.isValid())
                    continue;
                QByteArray cell;
                u16(cell, quint16(r));
                u16(cell, quint16(c));
                u16(cell, 15);
                if (v.typeId() == QMetaType::QString) {
                    // Longer texts are cut to 255 units without an error.
                    const QString s = v.toString().left(255);
                    u16(cell, quint16(s.size()));
                    cell.append(char(1));
                    cell.append(utf16(s));
                    record(ws, 0x0204, cell);
                } else {
                    // Every valid value that is not a QString lands here; one that cannot be
                    // converted becomes 0.
                    const double d = v.toDouble();
                    char raw[8];
                    std::memcpy(raw, &d, 8);
                    cell.append(raw, 8);
                    record(ws, 0x0203, cell);
                }
            }
        }
        record(ws, 0x000A, {});
        QByteArray pos;
        u32(pos, quint32(globals.size()));
        // The offset field follows the four-byte record header. Four bytes replace four, so the
        // size just taken stays the true start of the sheet.
        globals.replace(boundAt + 4, 4, pos);
        return globals + ws;
    }

    // The compound file: FAT sectors, the "Workbook" stream (at least 4096 bytes, so it lives in ordinary
    // sectors), one directory sector.
    static QByteArray compound(QByteArray stream) {
        if (stream.size() < 4096)
            stream.append(QByteArray(4096 - stream.size(), '\0'));
        // Rounds up to whole sectors: 5000 bytes give 10 sectors, padded to 5120 bytes.
        const int streamSectors = int((stream.size() + 511) / 512);
        stream.append(QByteArray(streamSectors * 512 - stream.size(), '\0'));
        // A FAT sector holds 128 four-byte entries and must also cover itself and the directory,
        // hence the loop: 126 stream sectors fit one FAT sector, 127 need two.
        int fatSectors = 1;
        while (fatSectors * 128 < fatSectors + streamSectors + 1)
            ++fatSectors;
        // Sectors count from 0 after the header: with one FAT sector and 8 stream sectors, the
        // stream is 1 to 8 and the directory 9.
        const int dirSector = fatSectors + streamSectors;
        QByteArray head;
        head.append(QByteArray::fromHex("d0cf11e0a1b11ae1"));
        head.append(QByteArray(16, '\0'));
        u16(head, 0x003E);
        u16(head, 0x0003);
        u16(head, 0xFFFE);
        u16(head, 9);
        u16(head, 6);
        head.append(QByteArray(6, '\0'));
        u32(head, 0);
        u32(head, quint32(fatSectors));
        u32(head, quint32(dirSector));
        u32(head, 0);
        u32(head, 4096);
        u32(head, 0xFFFFFFFE);
        u32(head, 0);
        u32(head, 0xFFFFFFFE);
        u32(head, 0);
        // These 109 slots bring the header to exactly 512 bytes; unused ones are marked free.
        for (int i = 0; i < 109; ++i)
            u32(head, i < fatSectors ? quint32(i) : 0xFFFFFFFF);
        QByteArray fat;
        for (int i = 0; i < fatSectors; ++i)
            u32(fat, 0xFFFFFFFD);
        // Each entry names the next sector of the stream, and the last one ends the chain.
        for (int i = 0; i < streamSectors; ++i)
            u32(fat, i + 1 < streamSectors ? quint32(fatSectors + i + 1) : 0xFFFFFFFE);
        u32(fat, 0xFFFFFFFE);
        while (fat.size() < fatSectors * 512)
            u32(fat, 0xFFFFFFFF);
        QByteArray dir;
        // An entry must come to 128 bytes, so that four fill the directory sector. The name length
        // is in bytes with the terminator: "Workbook" gives 18.
        const auto entry = [&dir](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
            QByteArray e = utf16(name);
            e.append(QByteArray(64 - e.size(), '\0'));
            u16(e, quint16(name.isEmpty() ? 0 : (name.size() + 1) * 2));
            e.append(char(type));
            e.append(char(1));
            u32(e, 0xFFFFFFFF);
            u32(e, 0xFFFFFFFF);
            u32(e, child);
            e.append(QByteArray(16 + 4 + 16, '\0'));
            u32(e, start);
            u32(e, size);
            u32(e, 0);
            dir.append(e);
        };
        // Child 1 is the index of the "Workbook" entry, so that one must come second.
        entry(QStringLiteral("Root Entry"), 5, 1, 0xFFFFFFFE, 0);
        entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, quint32(fatSectors), quint32(stream.size()));
        entry(QString(), 0, 0xFFFFFFFF, 0, 0);
        entry(QString(), 0, 0xFFFFFFFF, 0, 0);
        return head + fat + stream + dir;
    }
};

} // namespace ravel::test
