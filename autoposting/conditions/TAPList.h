#pragma once

#include "autoposting/ApBusinessWindow.h"

class QGroupBox;
class QSplitter;
class TfAPList;
class TfAPListOper;

/// "Условия для генерирования операций": the conditions of the business chosen on top and, below, the
/// templates of the current condition; one child window.
class TAPList : public ApBusinessWindow {
    Q_OBJECT
public:
    explicit TAPList(QWidget* parent = nullptr);
    ~TAPList() override;
    static TAPList* instance();

    TfAPList& conditions() const { return *fAPList1; }
    TfAPListOper& templates() const { return *fAPListOper1; }
    /// The height of the group "Условия".
    int conditionsHeight() const;

private:
    void followCondition();

    QSplitter* splitter = nullptr;
    QGroupBox* gbConditions = nullptr;
    QGroupBox* gbTemplates = nullptr;
    TfAPList* fAPList1 = nullptr;
    TfAPListOper* fAPListOper1 = nullptr;
};

/// Shows the conditions window, the open one when there is one.
void ShowAPList();
