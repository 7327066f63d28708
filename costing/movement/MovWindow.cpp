/*
 * Gives the movement windows their common shell: the chooser row, the button row at the foot,
 * deletion on closing and a placement kept between openings. TMovCA and TMovWH build their layout
 * with addChooserRow and addButtonRow and call loadPlacement last; the destructor stores the
 * placement under the same key. The right check that showMovWindow runs before it constructs a
 * window is here too.
 */
#include "costing/movement/MovWindow.h"

#include "core/TDM.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "platform/ui/EscapeCloses.h"
#include "platform/ui/GuardedSlot.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using ravel::connectGuarded;

MovWindow::MovWindow(const QString& placementName, QWidget* parent)
    : QWidget(parent, Qt::Window), m_placementName(placementName) {
    setAttribute(Qt::WA_DeleteOnClose);
}

MovWindow::~MovWindow() {
    try {
        // The QWidget base is still whole here, so the geometry can be read. The catch is needed
        // because an exception leaving a destructor would end the program.
        SaveFormPlacement(this, placementKey());
    } catch (...) {
        // A placement that cannot be written costs nothing else.
    }
}

QString MovWindow::placementKey() const {
    return RegKeyPath() + QLatin1Char('\\') + m_placementName;
}

MovWindow::ChooserRow MovWindow::addChooserRow(QVBoxLayout& layout, QLabel* label, const char* editName,
                                               const char* buttonName) {
    ChooserRow row;
    auto* top = new QHBoxLayout;
    row.edit = new QLineEdit(this);
    row.edit->setObjectName(QLatin1String(editName));
    row.edit->setReadOnly(true);
    row.button = new QToolButton(this);
    row.button->setObjectName(QLatin1String(buttonName));
    row.button->setText(QStringLiteral("..."));
    top->addWidget(label);
    top->addWidget(row.edit, 1);
    top->addWidget(row.button);
    layout.addLayout(top);
    return row;
}

void MovWindow::addButtonRow(QVBoxLayout& layout) {
    auto* bottom = new QHBoxLayout;
    btnAdv = new QPushButton(QStringLiteral("Расширенный вариант"), this);
    btnAdv->setObjectName(QStringLiteral("btnAdv"));
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    bottom->addWidget(btnAdv);
    bottom->addStretch(1);
    bottom->addWidget(btnClose);
    layout.addLayout(bottom);
    connectGuarded(btnClose, &QPushButton::clicked, this, &QWidget::close);
    ravel::escapeClicks(this, btnClose);
}

void MovWindow::loadPlacement() {
    // The designed widths cut the movement strip's boxes («Только с движением») in this font: a window is at
    // least as wide as its widgets need, also after a narrower stored placement.
    const int needed = minimumSizeHint().width();
    // If the widgets need 760, TMovCA's minimum of 725 and width of 726 both become 760. The
    // stored placement comes after, so the raised minimum already holds when it is applied.
    if (minimumWidth() < needed)
        setMinimumWidth(needed);
    if (width() < needed)
        resize(needed, height());
    LoadFormPlacement(this, placementKey());
}

void checkMovRight(int right) {
    // A refusal has to throw: showMovWindow looks at no result and would go on to make the window.
    DM->CheckRight(right, ravel::Value());
}

#include "moc_MovWindow.cpp"
