#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <QStringList>

namespace ravel {

/// Horizontal title row drawing multi-level captions: a caption "a|b" shows "a" over "b", neighbouring
/// columns that share the upper levels show them once across, and a caption shorter than the deepest one
/// stretches down. The last level carries the sort marker the model answers for SortMarkerRole.
/// Room for a row of editors can be kept under the titles (setBottomReserve).
class DataGridHeader : public QHeaderView {
    Q_OBJECT
public:
    enum Role {
        /// int: 0 none, 1 the down marker (descending), 2 the up marker (ascending).
        SortMarkerRole = Qt::UserRole + 100,
        /// int: 1-based position of the column among several sort columns; 0 hides the number.
        SortLevelRole,
        /// bool: the caption's last level is drawn upwards; the title row grows to hold it.
        VerticalTitleRole,
        /// bool: the caption's last level is drawn in bold.
        BoldTitleRole,
    };

    explicit DataGridHeader(QWidget* parent = nullptr);

    /// Number of caption levels among the visible sections, at least 1; a header that follows another
    /// answers that header's count.
    int levelCount() const;
    /// Takes the caption depth from another header over the same columns, so that a header showing some
    /// of the columns stays as tall as the one showing all.
    void followLevelsOf(const DataGridHeader* other);
    int lineHeight() const;
    /// Height of the caption rows, without the reserve: a line per level, or more for an upward caption.
    /// A header that follows another answers that header's height.
    int titleHeight() const;
    void setBottomReserve(int px);
    int bottomReserve() const { return m_reserve; }
    /// Caption parts of a section: its title split at "|", each trimmed.
    QStringList captionLevels(int logical) const;
    /// How a title is shown in a cell of width by height: as it is when it fits, else across lines at its
    /// spaces when the cell has room for them and every word fits, else cut short with an ellipsis.
    static QString fittedTitle(const QFontMetrics& fm, const QString& text, int width, int height,
                               bool* wrapped = nullptr);

    QSize sizeHint() const override;
    void setModel(QAbstractItemModel* model) override;

Q_SIGNALS:
    /// A click on a title (not on the reserve), with the modifiers held at the press.
    void titleClicked(int logical, Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    /// A title cut short shows itself whole in a tool tip.
    bool viewportEvent(QEvent* e) override;

private:
    /// Blank each side of a title, drawn and measured alike.
    static constexpr int TitleMargin = 3;
    void paintCell(QPainter& p, const QRect& r, const QString& text, int marker, int level,
                   bool vertical = false, const QColor& textColor = QColor(), bool bold = false) const;
    bool isVertical(int logical) const;
    void titlesChanged();
    /// An upward caption's length, measured once per text and font: every reset of the rows asks for it.
    int captionWidth(const QString& text) const;

    int m_reserve = 0;
    QPointer<const DataGridHeader> m_levelSource;
    int m_pressSection = -1;
    Qt::KeyboardModifiers m_pressMods;
    QPoint m_pressPos;
    mutable int m_height = -1;
    mutable QFont m_widthsFont;
    mutable QHash<QString, int> m_widths;
};

} // namespace ravel
