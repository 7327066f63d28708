#pragma once

#include <QPointF>
#include <QPrinter>
#include <QRectF>
#include <QString>
#include <QVector>

namespace ravel::test {

/// A printer of a given resolution that prints nothing: it keeps the texts drawn on it with the height
/// their font has on the paper, so that a print can be compared across resolutions, and where the pictures
/// went.
class PaperPrinter : public QPrinter {
public:
    struct Text {
        QString text;
        double points = 0; // the font's size on the paper
        QPointF at;        // the baseline's start, points from the printable area's top-left corner
    };
    explicit PaperPrinter(int dpi);
    ~PaperPrinter() override;

    QVector<Text> texts;
    QVector<QRectF> pictures; // points from the printable area's top-left corner
    int pages = 1;

private:
    class Engine;
    Engine* m_engine;
};

} // namespace ravel::test
