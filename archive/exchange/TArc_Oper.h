#pragma once

#include <QWidget>

class QPushButton;
class TfArc_Oper;
class TfBsnSelector;

/// "Архивация данных": the business chooser (businesses of the archiving right), the archiving runs and
/// the four buttons of the frame's actions. One at a time, a child of the main window.
class TArc_Oper : public QWidget {
    Q_OBJECT
public:
    explicit TArc_Oper(QWidget* parent = nullptr);
    ~TArc_Oper() override;

    static TArc_Oper* instance();

private:
    TfBsnSelector* fBsnSelector1 = nullptr;
    TfArc_Oper* fArc_Oper1 = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnLoad = nullptr;

    void applyBusiness();
};

/// Checks the archiving right, then brings the window to front or opens it.
void ShowArcOper();
