#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QString>
#include <QVector>
#include <memory>

namespace ravel::test {

/// A paint device of an A4 page at 72 dots per inch that keeps what is drawn on it instead of pixels: the
/// texts with where they stand, the lines and the filled rectangles. What the clip hides is not kept.
class RecordingDevice : public QPaintDevice {
public:
    struct Text {
        QString text;
        QPointF at; // the baseline's start, in points of the paper
        QString family;
        double pointSize = 0;
        bool bold = false;
    };
    RecordingDevice();
    ~RecordingDevice() override;
    QPaintEngine* paintEngine() const override;

    QVector<Text> texts;
    int lines = 0;
    int fills = 0;
    QStringList textList() const; // the texts alone, in the order drawn

protected:
    int metric(PaintDeviceMetric m) const override;

private:
    std::unique_ptr<QPaintEngine> m_engine;
};

} // namespace ravel::test
