#pragma once

#include <QHeaderView>

/// A grid title in bold that writes the title of its value column once, centred over that column and
/// every column after it (the value cells of a parameter grid span them).
class ApSpanHeader : public QHeaderView {
public:
    ApSpanHeader(int firstSpanned, QWidget* parent);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    int m_first;
};
