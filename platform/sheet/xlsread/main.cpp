// ravel-xlsread: reads one .xls book for the sheet reader of the client and the server and writes the
// answer to its standard output. It runs as a process of its own so that a crafted file that brings the
// .xls library down takes only this process with it.
//   ravel-xlsread names <path>
//   ravel-xlsread read <path> <sheet from 0>
#include "XlsBook.h"
#include "XlsWire.h"

#include <QFile>
#include <QString>

using namespace ravel;

int main(int argc, char** argv) {
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 2;
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (argc < 3 || (mode != QLatin1String("names") && mode != QLatin1String("read")))
        return 2;
    const QString path = QFile::decodeName(argv[2]);
    try {
        if (mode == QLatin1String("names")) {
            out.write(xlswire::encodeNames(XlsBook::sheetNames(path)));
        } else {
            bool ok = true;
            const int sheet = argc > 3 ? QString::fromLatin1(argv[3]).toInt(&ok) : 0;
            int width = 0;
            const QVector<Row> rows = XlsBook::read(path, ok ? sheet : -1, &width);
            out.write(xlswire::encodeRows(rows, width));
        }
    } catch (const XlsRefusal& r) {
        out.write(xlswire::encodeRefusal(r.message));
    }
    out.flush();
    return 0;
}
