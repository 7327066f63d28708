#pragma once

#include "catalogs/dictionaries/model/ExtDataModel.h"
#include "platform/data/Value.h"

#include <QDialog>
#include <QVector>

class QListWidget;
class QToolButton;

/// "Сортировка дополнительных параметров": the visible parameters of a business put in order with two
/// buttons or by dragging; OK saves their places in one server transaction.
class TExtDataSort : public QDialog {
    Q_OBJECT
public:
    explicit TExtDataSort(QWidget* parent = nullptr);

    void Load(const ravel::Value& business);
    /// The parameter of a line.
    const TEDP& item(int line) const;
    void MoveUp();
    void MoveDown();
    /// A drop is taken only with exactly one line selected and onto another line; the line moves there.
    bool acceptsDropOn(int line) const;
    void dropOn(int line);
    /// Saves the order; false (the message shown) when the server refused.
    bool Save();
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListWidget* ListBox1 = nullptr;
    QToolButton* btnUp = nullptr;
    QToolButton* btnDown = nullptr;

    void moveLine(int from, int to);
    void updateButtons();

    ExtDataModel m_model;
    ravel::Value m_business;
    QVector<TEDP> m_items;
};
