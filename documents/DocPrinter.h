#pragma once

#include <QDate>
#include <QString>

class DocModel;
class QWidget;

/// The folder of the document templates, "docs_templ" beside the program; tests point it elsewhere.
QString DocTemplateDir();
void SetDocTemplateDir(const QString& dir);

/// Fills the document's template into path as of today: its computed markers, the header's fields, then
/// one row per line. A missing or broken template raises an error that names it, and no file is left.
void FillDocWorkbook(DocModel& model, const QString& path, const QDate& today);

/// "Открыть...": the filled workbook opened in the spreadsheet program, which CheckExcel asks for first.
void OpenDocInSpreadsheet(DocModel& model, QWidget* parent);
/// "Распечатать...": the filled workbook in the print preview.
void PrintDocPreview(DocModel& model, QWidget* parent);
