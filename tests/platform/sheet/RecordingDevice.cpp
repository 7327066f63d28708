/*
 * Turns QPainter calls into a record: the engine, created and owned by the device, appends texts
 * and counts lines and rectangles in that device's public members. Coordinates arrive before the
 * painter's transform, so each position is mapped to the paper first and dropped if the clip hides
 * it. begin() does not reset the record, so successive painters add to it.
 */
#include "RecordingDevice.h"

#include <QPainter>
#include <QTextItem>

namespace ravel::test {

namespace {

class RecordingEngine : public QPaintEngine {
public:
    explicit RecordingEngine(RecordingDevice& device) : QPaintEngine(AllFeatures), m_device(device) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return User; }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}

    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        const QPointF at = painter()->combinedTransform().map(p);
        if (hidden(at))
            return;
        m_device.texts.append(
            {item.text(), at, item.font().family(), item.font().pointSizeF(), item.font().bold()});
    }
    // A line counts by its midpoint: one that crosses the clip's edge is kept if its middle is
    // inside.
    void drawLines(const QLineF* lines, int count) override {
        for (int i = 0; i < count; ++i)
            if (!hidden(painter()->combinedTransform().map(lines[i].center())))
                ++m_device.lines;
    }
    void drawRects(const QRectF* rects, int count) override {
        for (int i = 0; i < count; ++i)
            if (!hidden(painter()->combinedTransform().map(rects[i].center())))
                ++m_device.fills;
    }

private:
    RecordingDevice& m_device;

    bool hidden(const QPointF& onDevice) const {
        if (!painter()->hasClipping())
            return false;
        // clipBoundingRect() is in logical units, so it goes through the same transform as the
        // point. The 0.01 margin keeps items that rounding pushed just over the edge: with an edge
        // at 100, 100.005 is kept and 100.02 is hidden.
        const QRectF clip = painter()->combinedTransform().mapRect(painter()->clipBoundingRect());
        return !clip.adjusted(-0.01, -0.01, 0.01, 0.01).contains(onDevice);
    }
};

} // namespace

RecordingDevice::RecordingDevice() : m_engine(std::make_unique<RecordingEngine>(*this)) {}

RecordingDevice::~RecordingDevice() = default;

QPaintEngine* RecordingDevice::paintEngine() const {
    return m_engine.get();
}

QStringList RecordingDevice::textList() const {
    QStringList out;
    for (const Text& t : texts)
        out.append(t.text);
    return out;
}

int RecordingDevice::metric(PaintDeviceMetric m) const {
    switch (m) {
    case PdmWidth:
        // 210 mm / 25.4 * 72 = 595.3, and 297 mm gives 841.9. At 72 dots per inch one device unit
        // is one point.
        return 595;
    case PdmHeight:
        return 842;
    case PdmWidthMM:
        return 210;
    case PdmHeightMM:
        return 297;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 72;
    case PdmDepth:
        return 32;
    case PdmNumColors:
        return 0x7fffffff;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
    default:
        return QPaintDevice::metric(m);
    }
}

} // namespace ravel::test
