#include "archive/frame/ArcCellDelegate.h"

#include "core/ArcRowLook.h"
#include "platform/data/Field.h"
#include "platform/ui/DataGrid.h"

#include <QHash>
#include <QPainter>

using namespace ravel;

namespace {

// Our own pictures: a coloured badge with a letter per meaning.
struct Badge {
    QColor color;
    QString letter;
};

Badge badgeOf(int index) {
    switch (index) {
    case ArcRowLook::IconEmpty:
        return {QColor(150, 150, 150), QStringLiteral("П")};
    case ArcRowLook::IconFinance:
        return {QColor(40, 120, 200), QStringLiteral("Ф")};
    case ArcRowLook::IconWare:
        return {QColor(60, 150, 60), QStringLiteral("С")};
    case ArcRowLook::IconService:
        return {QColor(200, 140, 30), QStringLiteral("В")};
    case ArcRowLook::IconOffset:
        return {QColor(90, 110, 180), QStringLiteral("З")};
    case ArcRowLook::IconReservation:
        return {QColor(130, 80, 170), QStringLiteral("Р")};
    case ArcRowLook::IconVisa:
        return {QColor(30, 140, 60), QStringLiteral("✓")};
    case ArcRowLook::IconMarked:
        return {QColor(210, 40, 40), QStringLiteral("!")};
    case ArcRowLook::IconRateDifference:
        return {QColor(0, 140, 140), QStringLiteral("К")};
    case ArcRowLook::IconProfit:
        return {QColor(30, 150, 30), QStringLiteral("+")};
    case ArcRowLook::IconExpense:
        return {QColor(200, 50, 50), QStringLiteral("−")};
    default:
        return {};
    }
}

} // namespace

ArcCellDelegate::ArcCellDelegate(DataGrid* grid, QObject* parent, const QString& kindField)
    : QStyledItemDelegate(parent), m_grid(grid), m_kindField(kindField) {}

QPixmap ArcCellDelegate::icon(int index) {
    static QHash<int, QPixmap> cache;
    const Badge b = badgeOf(index);
    if (b.letter.isEmpty())
        return {};
    auto it = cache.find(index);
    if (it != cache.end())
        return *it;
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(b.color);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, b.letter);
    p.end();
    return *cache.insert(index, pm);
}

void ArcCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    ClientDataSet* ds = m_grid->dataSet();
    if (!ds || !ds->active() || index.row() >= ds->visibleRowCount())
        return;
    const ArcRowLook look(*ds);
    const QString field = m_grid->column(index.column()).fieldName;
    if (look.bold(index.row()))
        option->font.setBold(true);
    if (look.unapproved(index.row(), field)) {
        option->font.setBold(true);
        option->palette.setColor(QPalette::Text, Qt::red);
    }
    if (!(option->state & QStyle::State_Selected) && !look.complete(index.row()))
        option->backgroundBrush = QColor(254, 211, 219);
    if (field == u"OperState" || field == m_kindField)
        option->text.clear();
    else if (field == u"KoeffName")
        option->text = look.natureText(index.row());
}

void ArcCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    ClientDataSet* ds = m_grid->dataSet();
    if (!ds || !ds->active() || ds->isEmpty() || index.row() >= ds->visibleRowCount()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const ArcRowLook look(*ds);
    const QString field = m_grid->column(index.column()).fieldName;
    int picture = ArcRowLook::NoIcon;
    if (field == u"OperState")
        picture = look.visaIcon(index.row());
    else if (field == m_kindField)
        picture = look.kindIcon(index.row());
    if (field == u"KoeffName") {
        QStyleOptionViewItem shifted = option;
        shifted.rect.adjust(18, 0, 0, 0);
        QStyledItemDelegate::paint(painter, shifted, index);
        picture = look.natureIcon(index.row());
    } else {
        QStyledItemDelegate::paint(painter, option, index);
    }
    if (picture != ArcRowLook::NoIcon)
        painter->drawPixmap(option.rect.left() + 2, option.rect.top() + 1, icon(picture));
    if (look.missingData(index.row(), field)) {
        painter->save();
        painter->setPen(QPen(Qt::red, 1));
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}

#include "moc_ArcCellDelegate.cpp"
