#pragma once

#include "archive/TfArc.h"
#include "core/TParamBlnc.h"
#include "platform/data/Value.h"
#include "server/db/DemoSeed.h"

#include <QVBoxLayout>
#include <QWidget>

namespace ravel::test {

/// The trading business's year the demo operations lie in.
inline TParamBlnc yearOfTrade() {
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_business = server::DemoSeed::TradeBusinessId;
    p.DateFrom = Value(DateTime::fromDate(2024, 1, 1));
    p.DateTo = Value(DateTime::fromDate(2024, 12, 31));
    return p;
}

/// An archive frame laid into host, shown as a user sees it and read over the trading year.
inline TfArc* hostArcFrame(QWidget* host) {
    auto* frame = new TfArc(host);
    auto* layout = new QVBoxLayout(host);
    layout->addWidget(frame);
    host->resize(1200, 600);
    host->show();
    frame->SetParams(yearOfTrade());
    frame->Refresh(-1, false);
    return frame;
}

} // namespace ravel::test
