#pragma once

/// Sets the main window's commands of the tree reports: profitability, monthly shipments, materials
/// consumption and average stock.
void RegisterTreeReportOpeners();
