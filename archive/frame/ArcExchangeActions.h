#pragma once

class TfArc;

/// The archive frame's export and import of operations: "Экспортировать все", "Экспортировать выделенное"
/// and "Импорт".
class ArcExchangeActions {
public:
    static void install(TfArc& frame);
};
