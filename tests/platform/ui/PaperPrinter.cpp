/*
 * Stands in for a real printer so that a test can read what was drawn. One Engine object serves
 * QPrinter as both paint engine and print engine: page settings come in through setProperty() and
 * return through property() and metric(), while texts and pixmaps drawn on the page are appended
 * to the owning PaperPrinter's public lists. Both are converted from device pixels to points (72
 * per inch), which makes records comparable between resolutions. Nothing clears the lists or the
 * page count, so a second print on the same object adds to the first.
 */
#include "PaperPrinter.h"

#include <QPageLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintEngine>
#include <QTextItem>

namespace ravel::test {

class PaperPrinter::Engine : public QPaintEngine, public QPrintEngine {
public:
    // AllFeatures tells QPainter that the engine handles transforms itself, so coordinates arrive
    // untransformed and the draw methods must map them through painter()->transform().
    Engine(PaperPrinter& printer, int dpi)
        : QPaintEngine(AllFeatures), m_printer(printer), m_dpi(dpi),
          m_layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                   QPageLayout::Millimeter) {}

    // --- painting: only texts are kept -------------------------------------------------------------
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return User; }
    // Images arrive here too, since the base class's drawImage() passes them on as pixmaps.
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override {
        const QRectF at = painter()->transform().mapRect(r);
        m_printer.pictures.append(
            QRectF(at.topLeft() * 72.0 / m_dpi, at.size() * 72.0 / m_dpi));
    }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        const QFont f = item.font();
        // A size in points is resolved at the device's resolution, then the painter's scale applies.
        const double devicePixels = (f.pointSizeF() > 0 ? f.pointSizeF() * m_dpi / 72.0 : f.pixelSize()) *
                                    painter()->transform().m22();
        // At 600 dpi a 12-point font gives 12 * 600 / 72 = 100 device pixels; under a painter
        // scale of 0.5 that is 50, kept as 50 * 72 / 600 = 6 points.
        m_printer.texts.append(
            {item.text(), devicePixels * 72.0 / m_dpi, painter()->transform().map(p) * 72.0 / m_dpi});
    }

    // --- the printer's side ------------------------------------------------------------------------
    void setProperty(PrintEnginePropertyKey key, const QVariant& value) override {
        switch (key) {
        case PPK_QPageSize:
            m_layout.setPageSize(value.value<QPageSize>());
            break;
        case PPK_Orientation:
            m_layout.setOrientation(QPageLayout::Orientation(value.toInt()));
            break;
        case PPK_QPageMargins: {
            const auto pair = value.value<QPair<QMarginsF, QPageLayout::Unit>>();
            // Units go first because setMargins() reads its numbers in the layout's current units:
            // 1 inch set on a millimetre layout would count as 1 mm.
            m_layout.setUnits(pair.second);
            m_layout.setMargins(pair.first);
            break;
        }
        case PPK_QPageLayout:
            m_layout = value.value<QPageLayout>();
            break;
        // Other keys are dropped, PPK_Resolution among them, so the resolution stays the one given
        // to the constructor.
        default:
            break;
        }
    }
    QVariant property(PrintEnginePropertyKey key) const override {
        switch (key) {
        case PPK_Resolution:
            return m_dpi;
        case PPK_QPageLayout:
            return QVariant::fromValue(m_layout);
        case PPK_QPageSize:
            return QVariant::fromValue(m_layout.pageSize());
        case PPK_Orientation:
            return int(m_layout.orientation());
        case PPK_QPageMargins:
            return QVariant::fromValue(qMakePair(m_layout.margins(), m_layout.units()));
        default:
            return {};
        }
    }
    bool newPage() override {
        // The count starts at 1 because the first page begins without a call here.
        ++m_printer.pages;
        return true;
    }
    bool abort() override { return false; }
    QPrinter::PrinterState printerState() const override { return QPrinter::Idle; }
    int metric(QPaintDevice::PaintDeviceMetric m) const override {
        // Sizes are those of the area inside the margins: the initial A4 page with 10 mm margins
        // reports 190 x 277 mm.
        const QRect paint = m_layout.paintRectPixels(m_dpi);
        switch (m) {
        case QPaintDevice::PdmWidth:
            return paint.width();
        case QPaintDevice::PdmHeight:
            return paint.height();
        case QPaintDevice::PdmWidthMM:
            return qRound(m_layout.paintRect(QPageLayout::Millimeter).width());
        case QPaintDevice::PdmHeightMM:
            return qRound(m_layout.paintRect(QPageLayout::Millimeter).height());
        case QPaintDevice::PdmDpiX:
        case QPaintDevice::PdmDpiY:
        case QPaintDevice::PdmPhysicalDpiX:
        case QPaintDevice::PdmPhysicalDpiY:
            return m_dpi;
        case QPaintDevice::PdmNumColors:
            return INT_MAX;
        case QPaintDevice::PdmDepth:
            return 32;
        case QPaintDevice::PdmDevicePixelRatio:
            return 1;
        case QPaintDevice::PdmDevicePixelRatioScaled:
            // A ratio of 1 in Qt's fixed-point form; the default branch would report a ratio of 0.
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    PaperPrinter& m_printer;
    int m_dpi;
    QPageLayout m_layout;
};

PaperPrinter::PaperPrinter(int dpi) : m_engine(new Engine(*this, dpi)) {
    setEngines(m_engine, m_engine);
}

PaperPrinter::~PaperPrinter() {
    // QPrinter deletes only an engine it made itself, so the one passed to setEngines() is freed
    // here, once though it fills both roles.
    delete m_engine;
}

} // namespace ravel::test
