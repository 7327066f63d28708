/*
 * Checks the application-wide FlatStyle pixel by pixel. The style is installed once before the
 * first test, over the style that was there, and the other tests rely on that installation. One
 * group draws widgets or single style elements into images and compares chosen pixels with colours
 * computed from the palette, largely through offEdge, which lists the edge pixels that differ. The
 * other group draws the same text or grid cell once with FlatStyle and once with its base style,
 * and requires the two images to be equal. Several tests take their rows from the slot of the same
 * name ending in _data.
 */
#include "platform/ui/FlatStyle.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTest>

namespace tst_flatstyle {

using namespace ravel;

// Pixels are compared as 8-bit RGB: a computed colour keeps more precision than the image.
QRgb outline() {
    // darker(140) divides the colour's brightness by 1.4, so a window grey of 240 gives a line of
    // about 171. The tests hold the style's outline to this formula, so the two have to change
    // together.
    return QApplication::palette().color(QPalette::Window).darker(140).rgb();
}

// The group defaults to Active; a test of a disabled widget has to pass Disabled itself.
QRgb rgb(const QPalette& palette, QPalette::ColorRole role, QPalette::ColorGroup group = QPalette::Active) {
    return palette.color(group, role).rgb();
}

// grab() renders the widget without it being shown, so these widgets have no focus unless a test
// gives it. RGB32 makes the pixels opaque, as QColor::rgb() is, so the two can be compared as
// whole values.
QImage shot(QWidget& w) {
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The pixels of the rectangle's edge that are not the colour (empty when the edge is one plain line).
QStringList offEdge(const QImage& img, const QRect& r, QRgb color) {
    // The rectangle must lie inside the image, since pixels are read without a range check here.
    // QRect's right() and bottom() are the last pixels inside, so a 120 by 26 image is walked over
    // x 0 to 119 and y 0 to 25. The corners belong to both loops, so a wrong corner is listed
    // twice; only emptiness of the list carries meaning.
    QStringList off;
    const auto check = [&](int x, int y) {
        if (img.pixel(x, y) != color)
            off << QStringLiteral("(%1,%2) %3").arg(x).arg(y).arg(img.pixelColor(x, y).name());
    };
    for (int x = r.left(); x <= r.right(); ++x) {
        check(x, r.top());
        check(x, r.bottom());
    }
    for (int y = r.top(); y <= r.bottom(); ++y) {
        check(r.left(), y);
        check(r.right(), y);
    }
    return off;
}

class tst_FlatStyle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this slot once, before the test functions, whatever its place among them.
    void initTestCase();
    void installKeepsOneStyleOverTheFormerOne();
    void fieldsAreFramedByOnePlainLine_data();
    void fieldsAreFramedByOnePlainLine();
    void focusAndDefaultShowInTheFrame_data();
    void focusAndDefaultShowInTheFrame();
    void requiredColourShowsInEveryCombo_data();
    void requiredColourShowsInEveryCombo();
    void groupBoxFrameRunsBelowItsTitle();
    void framedPanelHasOnePlainLine();
    void currentTabOpensIntoItsPage();
    void keptTextsDrawTheBaseStylesPixels_data();
    void keptTextsDrawTheBaseStylesPixels();
    void keptCellsDrawTheBaseStylesPixels_data();
    void keptCellsDrawTheBaseStylesPixels();

private:
    // Name of the style in force before the installation, against which the base of the installed
    // style is compared.
    QString m_formerStyle;
};

// The name has to be read before install(), because afterwards QApplication::style() is the new
// style and the former one can only be reached through it.
void tst_FlatStyle::initTestCase() {
    m_formerStyle = QApplication::style()->name();
    FlatStyle::install();
}

// A second install (each fixture installs) must not stack proxies or change the base the look is made on.
void tst_FlatStyle::installKeepsOneStyleOverTheFormerOne() {
    QStyle* installed = QApplication::style();
    // The cast gives null when the application's style is of another class, so it is verified
    // before baseStyle() is called on it.
    auto* flat = qobject_cast<FlatStyle*>(installed);
    QVERIFY(flat);
    QCOMPARE(flat->baseStyle()->name(), m_formerStyle);
    FlatStyle::install();
    // Compares pointers, not names: a second install has to leave the very same style object in
    // place.
    QCOMPARE(QApplication::style(), installed);
}

// A rounded or antialiased outline leaves blended pixels on the edge and background in the corners.
void tst_FlatStyle::fieldsAreFramedByOnePlainLine_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QPalette::ColorRole>("inside");
    QTest::newRow("line edit") << "edit" << QPalette::Base;
    QTest::newRow("read-only line edit") << "readonly" << QPalette::Base;
    QTest::newRow("combo box") << "combo" << QPalette::Base;
    QTest::newRow("editable combo box") << "editable" << QPalette::Base;
    // Only the button is filled with the Button colour; the other rows, read-only and list-only
    // ones included, show the Base colour of a field.
    QTest::newRow("push button") << "button" << QPalette::Button;
}

void tst_FlatStyle::fieldsAreFramedByOnePlainLine() {
    QFETCH(QString, kind);
    QFETCH(QPalette::ColorRole, inside);
    // The widget gets no parent, so this pointer owns it and deletes it even when a failed check
    // returns early.
    std::unique_ptr<QWidget> w;
    if (kind == u"edit" || kind == u"readonly") {
        auto* e = new QLineEdit;
        e->setReadOnly(kind == u"readonly");
        w.reset(e);
    } else if (kind == u"combo" || kind == u"editable") {
        auto* c = new QComboBox;
        c->setEditable(kind == u"editable");
        w.reset(c);
    } else {
        auto* b = new QPushButton(QStringLiteral("Отмена"));
        // Keeps the auto-default feature out of the button's style option, so the plain frame is
        // what gets drawn.
        b->setAutoDefault(false);
        w.reset(b);
    }
    w->resize(120, 26);
    const QImage img = shot(*w);
    const QStringList off = offEdge(img, img.rect(), outline());
    // The message names five pixels at most; a wholly wrong edge of this size would list 292.
    QVERIFY2(off.isEmpty(), qPrintable(off.mid(0, 5).join(u"; ")));
    // With a height of 26 these are the points (1,1) and (1,24), diagonally inside the two left
    // corners. Finding the fill there shows that the line is one pixel thick and that no rounding
    // reaches inwards.
    QCOMPARE(img.pixel(1, 1), rgb(w->palette(), inside));
    QCOMPARE(img.pixel(1, img.height() - 2), rgb(w->palette(), inside));
}

void tst_FlatStyle::focusAndDefaultShowInTheFrame_data() {
    QTest::addColumn<int>("element");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("isDefault");
    QTest::addColumn<bool>("highlighted");
    const int on = QStyle::State_Enabled;
    const int focus = QStyle::State_Enabled | QStyle::State_HasFocus;
    QTest::newRow("line edit") << int(QStyle::PE_PanelLineEdit) << on << false << false;
    QTest::newRow("focused line edit") << int(QStyle::PE_PanelLineEdit) << focus << false << true;
    // Focus without State_Enabled must not light the frame, so this row expects the plain outline.
    QTest::newRow("focus of a disabled edit")
        << int(QStyle::PE_PanelLineEdit) << int(QStyle::State_HasFocus) << false << false;
    QTest::newRow("button") << int(QStyle::PE_PanelButtonCommand) << on << false << false;
    QTest::newRow("focused button") << int(QStyle::PE_PanelButtonCommand) << focus << false << true;
    // A default button is highlighted without having the focus.
    QTest::newRow("default button") << int(QStyle::PE_PanelButtonCommand) << on << true << true;
}

void tst_FlatStyle::focusAndDefaultShowInTheFrame() {
    QFETCH(int, element);
    QFETCH(int, state);
    QFETCH(bool, isDefault);
    QFETCH(bool, highlighted);
    // The element is drawn straight through the style, with no widget, so focus and default state
    // come from the row alone and not from the window system.
    QImage img(60, 20, QImage::Format_RGB32);
    // Black differs from the expected line colours of an ordinary palette, so an edge pixel the
    // style leaves unpainted is reported.
    img.fill(Qt::black);
    QStyleOptionButton button;
    QStyleOptionFrame frame;
    // The option's type has to fit the element, as a style casts it to the type it expects. Both
    // options exist, but only the chosen one gets the palette, rectangle and state and is passed
    // on.
    QStyleOption* option = element == QStyle::PE_PanelLineEdit ? static_cast<QStyleOption*>(&frame) : &button;
    option->palette = QApplication::palette();
    option->rect = img.rect();
    option->state = QStyle::State(state);
    // The width starts at 0, which Qt's styles take as a line edit without a frame.
    frame.lineWidth = 1;
    if (isDefault)
        button.features |= QStyleOptionButton::DefaultButton;
    {
        // The inner block ends the painter before the image is read.
        QPainter p(&img);
        QApplication::style()->drawPrimitive(QStyle::PrimitiveElement(element), option, &p);
    }
    const QRgb expected = highlighted ? rgb(option->palette, QPalette::Highlight) : outline();
    const QStringList off = offEdge(img, img.rect(), expected);
    QVERIFY2(off.isEmpty(), qPrintable(off.mid(0, 5).join(u"; ")));
}

// Forms mark an empty required field by its base colour; a combo drawn as a button would hide the mark.
void tst_FlatStyle::requiredColourShowsInEveryCombo_data() {
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("list") << false << true;
    QTest::newRow("editable") << true << true;
    // A disabled combo has to keep the mark too; only its button changes to the disabled colour.
    QTest::newRow("disabled list") << false << false;
}

void tst_FlatStyle::requiredColourShowsInEveryCombo() {
    QFETCH(bool, editable);
    QFETCH(bool, enabled);
    const QColor required(0xFF, 0xFF, 0x9F);
    QComboBox combo;
    combo.setEditable(editable);
    combo.addItems({QStringLiteral("Расчет с контрагентом"), QStringLiteral("Прибыль")});
    // Adding items to an empty combo selects the first one. Index -1 empties the field again, as
    // an unfilled required field would be, and leaves no letters where the pixel is read.
    combo.setCurrentIndex(-1);
    QPalette p = combo.palette();
    // Setting a role without a group sets it for the active, inactive and disabled groups
    // together, which is why the disabled row can expect the same colour.
    p.setColor(QPalette::Base, required);
    combo.setPalette(p);
    combo.setEnabled(enabled);
    combo.resize(160, 26);
    const QImage img = shot(combo);
    // In a 160 by 26 combo this is the point (3,13), inside the frame at the field's left end. The
    // check after it reads (157,2), in the button at the right.
    QCOMPARE(img.pixel(3, img.height() / 2), required.rgb());
    // The button keeps the button colour beside the field.
    QCOMPARE(img.pixel(img.width() - 3, 2),
             rgb(p, QPalette::Button, enabled ? QPalette::Active : QPalette::Disabled));
}

// The frame starts under the title, not through it, and closes at the box's edges.
void tst_FlatStyle::groupBoxFrameRunsBelowItsTitle() {
    QGroupBox box(QStringLiteral("Товары"));
    box.resize(200, 80);
    const QImage img = shot(box);
    // Walks down the middle column to the first pixel of the outline colour. Without such a pixel
    // top stays -1 and the height check below fails.
    int top = -1;
    for (int y = 0; y < img.height() && top < 0; ++y)
        if (img.pixel(img.width() / 2, y) == outline())
            top = y;
    QVERIFY(top >= box.fontMetrics().height());
    // The rectangle runs from the line found to the bottom of the image at full width, so the
    // frame must lie on the box's outermost pixels at the left, right and bottom.
    const QStringList off = offEdge(img, QRect(0, top, img.width(), img.height() - top), outline());
    QVERIFY2(off.isEmpty(), qPrintable(off.mid(0, 5).join(u"; ")));
    // The pixel above the frame's upper right corner must be free, or the side line would run on
    // beside the title. The earlier height check keeps top - 1 from being negative.
    QVERIFY(img.pixel(img.width() - 1, top - 1) != outline());
}

// Lists, grids and text areas keep the one light line around them that the base style stroked.
void tst_FlatStyle::framedPanelHasOnePlainLine() {
    QFrame frame;
    frame.setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    frame.resize(100, 40);
    const QImage img = shot(frame);
    // The outline made 1.08 times brighter: a window grey of 240 goes to about 171 and then to
    // about 185. Both steps are taken on the QColor, and rounding to 8 bits comes last.
    const QRgb line = QApplication::palette().color(QPalette::Window).darker(140).lighter(108).rgb();
    const QStringList off = offEdge(img, img.rect(), line);
    QVERIFY2(off.isEmpty(), qPrintable(off.mid(0, 5).join(u"; ")));
}

// The current tab stands above the others and has no line between it and its page; the others do.
void tst_FlatStyle::currentTabOpensIntoItsPage() {
    QTabBar bar;
    bar.addTab(QStringLiteral("Данные"));
    bar.addTab(QStringLiteral("Доп. информация"));
    bar.setCurrentIndex(0);
    // At its size hint the bar has room for both tabs, so none is scrolled out of the image.
    bar.resize(bar.sizeHint());
    const QImage img = shot(bar);
    const QRect current = bar.tabRect(0);
    const QRect other = bar.tabRect(1);
    // Both x and y are columns here, one in each tab, taken 3 pixels in to stay clear of the tabs'
    // side lines.
    const int x = current.left() + 3;
    const int y = other.left() + 3;
    QCOMPARE(img.pixel(x, current.top()), outline());
    // The other tab's top line lies two rows below the top of its rectangle, and the next check
    // wants the row at the very top free of it. That difference is what makes the current tab
    // stand higher.
    QCOMPARE(img.pixel(y, other.top() + 2), outline());
    QVERIFY(img.pixel(y, other.top()) != outline());
    QCOMPARE(img.pixel(y, other.bottom()), outline());
    // The bottom row of the current tab shows the window colour where the other tab has its line.
    QCOMPARE(img.pixel(x, current.bottom()), rgb(bar.palette(), QPalette::Window));
}

// A text shaped once and drawn again must land where the painter would put it, clipped where it would
// clip it: every pixel the same as the base style's own drawing, whatever the alignment.
void tst_FlatStyle::keptTextsDrawTheBaseStylesPixels_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("bold");
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    const int right = Qt::AlignRight | Qt::AlignVCenter;
    const int centre = Qt::AlignCenter;
    QTest::newRow("label") << "Тип операции" << left << QSize(120, 22) << false;
    QTest::newRow("number right") << QStringLiteral("137\u00a0772,50") << right << QSize(90, 20) << false;
    QTest::newRow("title centred") << "Наименование" << centre << QSize(110, 23) << false;
    // Odd sizes can leave an uneven remainder to halve when centring, so the kept text has to
    // round the same way as the base style.
    QTest::newRow("odd height") << "Кол-во" << centre << QSize(51, 21) << false;
    QTest::newRow("bold") << "Большая закупка" << left << QSize(140, 24) << true;
    QTest::newRow("bottom") << "Итого" << int(Qt::AlignRight | Qt::AlignBottom) << QSize(60, 30) << false;
    QTest::newRow("top") << "Итого" << int(Qt::AlignLeft | Qt::AlignTop) << QSize(60, 30) << false;
    QTest::newRow("cut by the field") << "Расчет с контрагентом" << left << QSize(70, 12) << false;
    // Differs from the row before only in TextDontClip: there the overflow must be cut at the
    // rectangle, here it must be drawn beyond it.
    QTest::newRow("not clipped") << "Расчет с контрагентом" << int(left | Qt::TextDontClip) << QSize(70, 12)
                                 << false;
    QTest::newRow("label's flags") << "Контрагент"
                                   << int(left | Qt::TextForceLeftToRight | Qt::TextShowMnemonic)
                                   << QSize(100, 22) << false;
    QTest::newRow("button's flags") << "Добавить товар"
                                    << int(centre | Qt::TextShowMnemonic | Qt::TextHideMnemonic)
                                    << QSize(120, 26) << false;
    // The ampersand must become an underline under the next letter and not appear as a character.
    QTest::newRow("mnemonic") << "&Сохранить" << int(left | Qt::TextShowMnemonic) << QSize(100, 22) << false;
    QTest::newRow("two lines") << "Сумма\nв валюте" << centre << QSize(90, 40) << false;
    QTest::newRow("word wrap") << "Зачесть в другой валюте" << int(left | Qt::TextWordWrap) << QSize(60, 40)
                               << false;
}

void tst_FlatStyle::keptTextsDrawTheBaseStylesPixels() {
    QFETCH(QString, text);
    QFETCH(int, flags);
    QFETCH(QSize, size);
    QFETCH(bool, bold);
    auto* flat = qobject_cast<FlatStyle*>(QApplication::style());
    QVERIFY(flat);
    const QPalette palette = QApplication::palette();
    // Draws with the given style on a fresh image, with the same font and rectangle for both
    // styles. Two draws land on top of each other, and blending antialiased edges twice darkens
    // them, so the base style has to draw twice as well for the images to match. A second draw
    // placed elsewhere would show as doubled letters.
    const auto draw = [&](const QStyle* style) {
        // The image is 20 pixels larger each way and the text starts at (10,10), leaving a margin
        // of 10 on all sides. A 70 by 12 field gives a 90 by 32 image, so text spilling out of the
        // field is compared too.
        QImage img(size + QSize(20, 20), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        QFont f = p.font();
        f.setBold(bold);
        p.setFont(f);
        // Twice: the second draw is the kept one.
        for (int i = 0; i < 2; ++i)
            style->drawItemText(&p, QRect(QPoint(10, 10), size), flags, palette, true, text,
                                QPalette::WindowText);
        return img;
    };
    const QImage base = draw(flat->baseStyle());
    QVERIFY(base != QImage(base.size(), base.format()));
    QCOMPARE(draw(flat), base);
}

// The same for a grid cell: text (or none), colours of selection, state and background, the cell's clip,
// the text's place.
void tst_FlatStyle::keptCellsDrawTheBaseStylesPixels_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("state");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("background");
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    const int right = Qt::AlignRight | Qt::AlignVCenter;
    // State_Active stands for an active window. Enabled without it selects the inactive colours,
    // and a cell without State_Enabled takes the disabled ones.
    const int on = QStyle::State_Enabled | QStyle::State_Active;
    QTest::newRow("name") << "Товар 0001" << left << on << QSize(96, 20) << QColor();
    QTest::newRow("amount") << "3997" << right << on << QSize(60, 20) << QColor();
    QTest::newRow("sum with spaces") << QStringLiteral("137\u00a0772,50") << right << on << QSize(64, 21)
                                     << QColor();
    QTest::newRow("centred") << "шт" << int(Qt::AlignCenter) << on << QSize(40, 19) << QColor();
    QTest::newRow("top") << "Номер договора" << int(Qt::AlignLeft | Qt::AlignTop) << on << QSize(120, 30)
                         << QColor();
    QTest::newRow("bottom") << "Срок оплаты" << int(Qt::AlignRight | Qt::AlignBottom) << on << QSize(120, 30)
                            << QColor();
    QTest::newRow("selected") << "Номер договора" << left << int(on | QStyle::State_Selected)
                              << QSize(110, 20) << QColor();
    QTest::newRow("selected, window inactive")
        << "Товар 0002" << left << int(QStyle::State_Enabled | QStyle::State_Selected) << QSize(110, 20)
        << QColor();
    QTest::newRow("disabled") << "10.00" << right << int(QStyle::State_Active) << QSize(50, 20) << QColor();
    QTest::newRow("with focus") << "Товар 0003" << left << int(on | QStyle::State_HasFocus) << QSize(96, 20)
                                << QColor();
    QTest::newRow("elided") << "Расчет с контрагентом" << left << on << QSize(70, 20) << QColor();
    // With no text there is nothing to shape, yet the selection or background of the empty rows
    // that follow must still be painted.
    QTest::newRow("empty") << QString() << left << on << QSize(40, 20) << QColor();
    QTest::newRow("empty, selected") << QString() << left << int(on | QStyle::State_Selected) << QSize(40, 20)
                                     << QColor();
    QTest::newRow("empty, coloured") << QString() << left << on << QSize(40, 20) << QColor(0xFF, 0xFF, 0x9F);
    QTest::newRow("coloured") << "Товар 0005" << left << on << QSize(96, 20) << QColor(0xFF, 0xC0, 0xC0);
    // A height of 9 cuts the letters at top and bottom, so the cell's clip has to match as well.
    QTest::newRow("lower than the text") << "Товар 0004" << left << on << QSize(96, 9) << QColor();
}

void tst_FlatStyle::keptCellsDrawTheBaseStylesPixels() {
    QFETCH(QString, text);
    QFETCH(int, align);
    QFETCH(int, state);
    QFETCH(QSize, size);
    QFETCH(QColor, background);
    auto* flat = qobject_cast<FlatStyle*>(QApplication::style());
    QVERIFY(flat);
    QStyleOptionViewItem cell;
    // An invalid colour stands for no background. It must not be assigned, because a brush made
    // from it would still count as a solid one.
    if (background.isValid())
        cell.backgroundBrush = background;
    cell.palette = QApplication::palette();
    cell.font = QApplication::font();
    // Setting the option's font does not update its metrics, so they are built from that same font
    // for measuring and eliding.
    cell.fontMetrics = QFontMetrics(cell.font);
    cell.rect = QRect(QPoint(10, 10), size);
    cell.state = QStyle::State(state);
    // Set for the empty rows too, so those are handled as cells with a text that happens to be
    // empty.
    cell.features = QStyleOptionViewItem::HasDisplay;
    cell.displayAlignment = Qt::Alignment(align);
    cell.text = text;
    // The lambda holds the cell by reference, so a change made to the option between calls reaches
    // the next drawing.
    const auto draw = [&](const QStyle* style) {
        QImage img(size + QSize(20, 20), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        for (int i = 0; i < 2; ++i)
            style->drawControl(QStyle::CE_ItemViewItem, &cell, &p);
        return img;
    };
    // As an option of its own and as a table view gives it (the text over the whole cell).
    for (const bool table : {false, true}) {
        // The flag changes the base style's layout as well, so the base image is drawn anew in
        // each pass and not shared between them.
        cell.showDecorationSelected = table;
        const QImage base = draw(flat->baseStyle());
        QVERIFY2(draw(flat) == base, table ? "in a table view" : "alone");
    }
}

RAVEL_TEST_MAIN(tst_FlatStyle)

} // namespace tst_flatstyle

#include "tst_flatstyle.moc"
