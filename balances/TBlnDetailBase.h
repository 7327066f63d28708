#pragma once

#include "core/model/TBlnDetailData.h"

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class TfArcLite;
class TfBsnSelector;
namespace ravel {
class ClientDataSet;
}

/// What the three balance-detail windows share: the light archive frame, a business chooser, a row for
/// the dates, "Перечитать", "Итого:" and "Закрыть", the record they were opened for and the placement
/// kept per kind and category.
class TBlnDetailBase : public QWidget {
    Q_OBJECT
public:
    TfArcLite& frame() const { return *fArcLite; }
    const TBlnDetailData& record() const { return m_record; }
    /// "Итого:" as shown.
    QString totalText() const;
    /// Takes the record and lists its operations.
    virtual void Load(const TBlnDetailData& record) = 0;
    /// Restores the placement kept under the window's key (the opener calls it once loaded).
    void restorePlacement();
    /// The openers' one way: shows the new window w, lists the record's operations in it and restores its
    /// placement; a load that fails deletes the window.
    static void showNew(TBlnDetailBase* w, const TBlnDetailData& record);

protected:
    TBlnDetailBase(const QString& formName, QWidget* parent);
    ~TBlnDetailBase() override;

    /// The record's business into the chooser and its extra-data columns into the grid.
    void takeRecord(const TBlnDetailData& record);
    /// The chooser's business; -1 when none.
    ravel::Value business() const;
    bool businessChosen() const;
    void showTotal(const QString& text);
    virtual void Reload() = 0;

    QHBoxLayout* datesRow = nullptr;
    TfBsnSelector* fBsnSelector = nullptr;
    TfArcLite* fArcLite = nullptr;
    QPushButton* btnReload = nullptr;
    QLineEdit* edTotal = nullptr;
    QPushButton* btnClose = nullptr;
    TBlnDetailData m_record;
    bool m_costReport = false; // placed under its own key, whatever the record

private:
    QString placementKey() const;

    QString m_formName;
    QString m_placementKey; // the key the window was restored from
    bool m_applying = false;
};
