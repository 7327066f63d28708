/*
 * Uses one window class in two roles: a splash window on the heap that frees itself by timer, and
 * a modal about box on the stack. The constructor builds the widgets of both roles and hides the
 * panel of the other one. The single splash is tracked by a QPointer that ShowSplash fills,
 * CloseSplash and CurrentSplash read and the destructor clears. CloseSplash ends its life either
 * at once or by restarting the timer for one last interval.
 */
#include "core/mainwindow/TSplashForm.h"

#include "core/mainwindow/TMainForm.h"
#include "core/model/RegKeyPath.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using ravel::connectGuarded;

namespace {

const QString ProductName = QStringLiteral("Ravel Управленческий учет");

QPointer<TSplashForm>& splash() {
    static QPointer<TSplashForm> form;
    return form;
}

QPixmap productPicture() {
    QPixmap picture(96, 96);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2e, 0x5d, 0x8a));
    p.drawRoundedRect(QRectF(4, 4, 88, 88), 14, 14);
    p.setBrush(QColor(0xf2, 0xb1, 0x34));
    // The three bars share the baseline y = 80, since top and height always add up to it. For i =
    // 2 the bar stands at x = 60 with top 32 and height 48.
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(20 + i * 20, 64 - i * 16, 14, 16 + i * 16));
    return picture;
}

} // namespace

TSplashForm::TSplashForm(QWidget* owner, bool aboutMode, int interval)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      m_aboutMode(aboutMode), m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("TSplashForm"));
    setWindowTitle(ProductName);

    auto* topStrip = new QWidget(this);
    topStrip->setFixedHeight(8);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgProduct"));
    picture->setPixmap(productPicture());
    picture->setAlignment(Qt::AlignCenter);
    auto* name = new QLabel(ProductName, this);
    name->setObjectName(QStringLiteral("lbProduct"));
    QFont big = name->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    name->setFont(big);
    name->setAlignment(Qt::AlignCenter);
    // The version the main window's caption names ("… Версия от 2013-10-11").
    lbVersion = new QLabel(MainCaption.mid(MainCaption.lastIndexOf(QStringLiteral("Версия"))), this);
    lbVersion->setObjectName(QStringLiteral("lbVersion"));
    lbVersion->setAlignment(Qt::AlignCenter);
    lbVersion->setVisible(aboutMode);

    pnlAbout = new QWidget(this);
    pnlAbout->setObjectName(QStringLiteral("pnlAbout"));
    auto* aboutLayout = new QHBoxLayout(pnlAbout);
    btnOK = new QPushButton(QStringLiteral("OK"), pnlAbout);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    connectGuarded(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    aboutLayout->addStretch();
    aboutLayout->addWidget(btnOK);
    aboutLayout->addStretch();

    pnlSplash = new QWidget(this);
    pnlSplash->setObjectName(QStringLiteral("pnlSplash"));
    auto* splashLayout = new QHBoxLayout(pnlSplash);
    cbDontShow = new QCheckBox(QStringLiteral("Не показывать заставку"), pnlSplash);
    cbDontShow->setObjectName(QStringLiteral("cbDontShow"));
    cbDontShow->setVisible(false);
    splashLayout->addWidget(cbDontShow);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(topStrip);
    layout->addWidget(picture);
    layout->addWidget(name);
    layout->addWidget(lbVersion);
    layout->addWidget(pnlAbout);
    layout->addWidget(pnlSplash);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    pnlAbout->setVisible(aboutMode);
    pnlSplash->setVisible(!aboutMode);

    m_timer->setInterval(interval);
    // Freed from the event loop, after what is already queued, never from inside the timer's own signal.
    connectGuarded(m_timer, &QTimer::timeout, this, [this] {
        // A QTimer repeats by default; stopping it keeps a second timeout from coming before the
        // deferred deletion.
        m_timer->stop();
        deleteLater();
    });
}

TSplashForm::~TSplashForm() {
    // A QPointer empties itself only once the base class destructors run; clearing it here keeps
    // CurrentSplash from returning a half-destroyed window. An about box fails the comparison and
    // leaves a live splash registered.
    if (splash() == this)
        splash() = nullptr;
    if (m_aboutMode)
        return;
    // A destructor is implicitly noexcept, so an exception leaving it would end the program; a
    // failed registry write is logged instead. The stored value is the inverse of the check box.
    try {
        ravel::RegistryKey key(RegKeyPath(), true);
        key.writeBool(QStringLiteral("ShowSplash"), !cbDontShow->isChecked());
        key.closeKey();
    } catch (const std::exception& e) {
        qWarning("splash: %s", e.what());
    }
}

void TSplashForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Started on show rather than in the constructor, so the interval counts from the moment the
    // window appears.
    if (m_timer->interval() != 0)
        m_timer->start();
}

void ShowSplash(int interval) {
    if (splash())
        return;
    auto* form = new TSplashForm(nullptr, false, interval);
    splash() = form;
    form->show();
    // Paints at once instead of waiting for the event loop, which a long step after this call
    // would hold up.
    form->repaint();
}

void CloseSplash(int interval) {
    TSplashForm* form = splash();
    if (!form)
        return;
    form->timer()->stop();
    // With 0 the window is gone, and its registry value written, before this call returns. Another
    // interval needs a running event loop to free it.
    if (interval == 0) {
        delete form;
        return;
    }
    form->timer()->setInterval(interval);
    form->timer()->start();
}

TSplashForm* CurrentSplash() {
    return splash();
}

void ShowAbout(QWidget* owner) {
    // Lives on the stack, so the timer's deleteLater must never reach it; interval 0 keeps
    // showEvent from starting the timer.
    TSplashForm about(owner, true, 0);
    ravel::runModal(about);
}

#include "moc_TSplashForm.cpp"
