#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QHeaderView;
class QPainter;

namespace ravel {

/// Footer rows under a grid's data, one cell per column, kept aligned with the grid's header sections
/// (their widths, order and horizontal scroll).
class DataGridFooter : public QWidget {
    Q_OBJECT
public:
    using TextFn = std::function<QString(int logical, int row)>;
    using AlignFn = std::function<Qt::Alignment(int logical)>;
    using TipFn = std::function<QString(int logical, int row)>;

    DataGridFooter(QHeaderView* header, QWidget* parent = nullptr);

    void setRowCount(int rows);
    int rowCount() const { return m_rows; }
    void setTextFunction(TextFn fn) { m_text = std::move(fn); }
    void setAlignFunction(AlignFn fn) { m_align = std::move(fn); }
    /// A cell's tooltip, asked when the mouse rests over it; empty: none.
    void setTipFunction(TipFn fn) { m_tip = std::move(fn); }
    /// Pixels between this widget's left edge and the header's left edge.
    void setLeftOffset(int px);
    /// The title row of a grid's frozen part: the columns it shows keep their place at the left and the
    /// others scroll beneath them. nullptr: none.
    void setFrozenHeader(QHeaderView* frozen);
    int lineHeight() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void paintColumn(QPainter& p, int logical, int x, int w);

    QHeaderView* m_header;
    QPointer<QHeaderView> m_frozen;
    TextFn m_text;
    AlignFn m_align;
    TipFn m_tip;
    int m_rows = 0;
    int m_left = 0;
};

} // namespace ravel
