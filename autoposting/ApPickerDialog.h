#pragma once

#include <QDialog>

class QPushButton;
class TCatalogFrame;

/// A dialog to pick a row of a catalog frame: the frame above "OK" / "Отмена", OK enabled while the list has
/// rows, a double click picking the row when there is one. The frame's tool bar still edits the list.
class ApPickerDialog : public QDialog {
    Q_OBJECT
public:
    void updateOk();

protected:
    ApPickerDialog(QWidget* parent, const QString& name, const QString& title);
    /// Lays out the frame, made with this dialog as its parent, under `name`.
    void setFrame(TCatalogFrame* frame, const QString& name);

private:
    TCatalogFrame* m_frame = nullptr;
    QPushButton* btnOk = nullptr;
};
