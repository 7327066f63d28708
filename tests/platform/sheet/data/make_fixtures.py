#!/usr/bin/env python3
# Writes the hand-made template fixtures (run once; the outputs are checked in).
import zipfile

CT = '''<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/><Override PartName="/xl/calcChain.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/></Types>'''

RELS = '''<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>'''

WB = '''<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Лист1" sheetId="1" r:id="rId1"/><sheet name="Other" sheetId="2" r:id="rId2"/></sheets><definedNames><definedName name="_xlnm.Print_Area" localSheetId="0">'Лист1'!$A$1:$D$9</definedName><definedName name="_xlnm.Print_Titles" localSheetId="0">'Лист1'!$4:$4</definedName><definedName name="Lines">Лист1!$A$5:$D$5</definedName><definedName name="OtherArea">Other!$A$1:$A$9</definedName></definedNames><calcPr calcId="191029"/></workbook>'''

WB_RELS = '''<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet2.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/><Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId5" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain" Target="calcChain.xml"/></Relationships>'''

STYLES = '''<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="1"><numFmt numFmtId="164" formatCode="#,##0.00"/></numFmts><fonts count="3"><font><sz val="10"/><name val="Arial"/></font><font><b/><sz val="12"/><name val="Arial"/></font><font><i/><sz val="8"/><name val="Times New Roman"/></font></fonts><fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills><borders count="2"><border><left/><right/><top/><bottom/><diagonal/></border><border><left style="thin"/><right style="thin"/><top style="thin"/><bottom style="thin"/><diagonal/></border></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="6"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/><xf numFmtId="0" fontId="2" fillId="0" borderId="0" xfId="0" applyFont="1"/><xf numFmtId="0" fontId="0" fillId="0" borderId="1" xfId="0" applyBorder="1"><alignment wrapText="1"/></xf><xf numFmtId="164" fontId="0" fillId="0" borderId="1" xfId="0" applyNumberFormat="1" applyBorder="1"/><xf numFmtId="14" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs><cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles></styleSheet>'''

STRINGS = ['^Title', 'Итого: ^Sum', '№', 'Товар', 'Кол-во', 'Сумма', '^Numb', '^WareName', '^Summ', '^Total', '^Name', '^Name3']
SST = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
       '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="%d" uniqueCount="%d">' % (len(STRINGS), len(STRINGS))
       + ''.join('<si><t>%s</t></si>' % s for s in STRINGS) + '</sst>')

def s(ref, i, st=0):
    return '<c r="%s"%s t="s"><v>%d</v></c>' % (ref, ' s="%d"' % st if st else '', STRINGS.index(i))

SHEET1 = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
          '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
          '<dimension ref="A1:D9"/><sheetViews><sheetView workbookViewId="0"/></sheetViews>'
          '<sheetFormatPr defaultRowHeight="12.75"/>'
          '<cols><col min="1" max="1" width="5.7109375" customWidth="1"/><col min="2" max="3" width="20.7109375" customWidth="1"/><col min="4" max="4" width="12.7109375" customWidth="1"/></cols>'
          '<sheetData>'
          '<row r="1" spans="1:4" ht="18" customHeight="1">' + s('A1', '^Title', 1) + '<c r="B1" s="1"/><c r="C1" s="1"/><c r="D1" s="1"/></row>'
          '<row r="2" spans="1:4"><c r="A2" t="inlineStr"><is><t>^Date</t></is></c>' + s('B2', 'Итого: ^Sum') + '<c r="C2" s="5"><v>45000.5</v></c><c r="D2"><v>1.25</v></c></row>'
          '<row r="4" spans="1:4">' + s('A4', '№', 3) + s('B4', 'Товар', 3) + s('C4', 'Кол-во', 3) + s('D4', 'Сумма', 3) + '</row>'
          '<row r="5" spans="1:4" ht="15" customHeight="1">' + s('A5', '^Numb', 3) + s('B5', '^WareName', 2) + '<c r="C5" s="3"/>' + s('D5', '^Summ', 4) + '</row>'
          '<row r="6" spans="1:4">' + s('A6', '^Total') + '<c r="D6" s="4"><f>SUM(D5:D5)+Other!A5+D$2</f><v>1.25</v></c></row>'
          '<row r="8">' + s('A8', '^Name') + '</row>'
          '<row r="9">' + s('A9', '^Name3') + '<c r="B9" t="b"><v>1</v></c></row>'
          '</sheetData>'
          '<mergeCells count="3"><mergeCell ref="A1:D1"/><mergeCell ref="B5:C5"/><mergeCell ref="A6:C6"/></mergeCells>'
          '<conditionalFormatting sqref="D5:D6"><cfRule type="cellIs" dxfId="0" priority="1" operator="lessThan"><formula>0</formula></cfRule></conditionalFormatting>'
          '<dataValidations count="1"><dataValidation type="whole" sqref="A5 C9"><formula1>0</formula1></dataValidation></dataValidations>'
          '<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>'
          '<rowBreaks count="1" manualBreakCount="1"><brk id="7" max="16383" man="1"/></rowBreaks>'
          '</worksheet>')

SHEET2 = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
          '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
          '<row r="1"><c r="A1"><f>Лист1!D6*2</f><v>2.5</v></c></row>'
          '<row r="5"><c r="A5"><v>0</v></c></row>'
          '</sheetData></worksheet>')

CHAIN = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
         '<calcChain xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><c r="D6" i="1"/><c r="A1" i="2"/></calcChain>')

def write(name, parts):
    with zipfile.ZipFile(name, 'w', zipfile.ZIP_DEFLATED) as z:
        for n, data in parts:
            z.writestr(n, data)

parts = [('[Content_Types].xml', CT), ('_rels/.rels', RELS), ('xl/workbook.xml', WB),
         ('xl/_rels/workbook.xml.rels', WB_RELS), ('xl/styles.xml', STYLES), ('xl/sharedStrings.xml', SST),
         ('xl/worksheets/sheet1.xml', SHEET1), ('xl/worksheets/sheet2.xml', SHEET2), ('xl/calcChain.xml', CHAIN)]
write('template.xlsx', parts)
# A workbook whose sheet is not well-formed XML.
write('broken_sheet.xlsx', [(n, d if n != 'xl/worksheets/sheet1.xml' else d[:400]) for n, d in parts])
with open('template.xlsx', 'rb') as f:
    data = f.read()
with open('truncated.xlsx', 'wb') as f:
    f.write(data[:len(data) // 2])
with open('not_a_workbook.xlsx', 'w') as f:
    f.write('just some text, not a zip\n')
# An OLE header with nothing behind it: looks like .xls, is not one.
with open('damaged.xls', 'wb') as f:
    f.write(bytes.fromhex('d0cf11e0a1b11ae1') + b'\0' * 120)

# template.xls is template.xlsx saved in the old binary format by an office suite:
#   soffice --headless --convert-to xls template.xlsx
