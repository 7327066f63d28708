#pragma once

#include "core/model/TParamBlnc.h"

#include <QDate>
#include <QWidget>
#include <functional>

class QDateEdit;
class QPushButton;
class QSplitter;
class TfArc;
class TfBsnSelector;
class OperListModel;
namespace ravel {
class DataGrid;
}

/// The body of an operation-list report: "Перечитать", the business and the days, the users who created
/// the listed operations with their counts, and the archive frame of the rows, narrowed to the chosen user.
class TfRptFrame : public QWidget {
    Q_OBJECT
public:
    /// settingsName names the window's stored settings.
    TfRptFrame(OperListModel& model, const QString& settingsName, QWidget* parent);
    ~TfRptFrame() override;

    /// The chosen business and days.
    ravel::Value business() const;
    void setBusiness(const ravel::Value& business);
    QDate dateFrom() const;
    QDate dateTo() const;
    /// Puts the cursor on the business name.
    void focusBusiness();
    /// Runs body with "Перечитать" disabled.
    void whileRereading(const std::function<void()>& body);
    /// The archive frame reads the rows of the parameters.
    void refreshArc(const TParamBlnc& params);

    /// Rebuilds the user list over the rows and stands on its first user; the rows are narrowed to that
    /// user's when chooseFirst, else all of them show.
    void FillUserList(bool chooseFirst);

Q_SIGNALS:
    /// "Перечитать" was pressed.
    void rereadClicked();

private:
    QString heightKey() const;

    QPushButton* SpeedButton1 = nullptr;
    TfBsnSelector* fBsnSelector1 = nullptr;
    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    ravel::DataGrid* RxDBGrid1 = nullptr;
    TfArc* fArc1 = nullptr;

    OperListModel& m_model;
    QString m_settingsName;
    QSplitter* m_splitter = nullptr;
    bool m_filling = false;
};
