#pragma once

#include "archive/model/OperListModel.h"

#include <QWidget>

class QPushButton;
class TfRptFrame;

/// An operation-list report window: the list's rows of one business and period under the users who
/// created them. Top-level, freed when closed; several may be open at once.
class TRptForm : public QWidget {
    Q_OBJECT
public:
    explicit TRptForm(OperList list, QWidget* parent = nullptr);
    ~TRptForm() override;

    OperListModel& model() { return m_model; }

    /// Reads the list again for the chosen business and days.
    void Refresh();
    /// "Перечитать": asks for a business first.
    void RereadClick();

private:
    QString settingsKey() const;

    OperListModel m_model;
    TfRptFrame* fRptFrame1 = nullptr;
    QPushButton* btnClose = nullptr;
};

/// Checks the lists' right, opens the list's window and loads it; a window whose load fails is freed.
TRptForm* ShowOperList(OperList list);
