// The workbook reader on hand-made .xlsx parts, our own .xls fixtures and files
// it must refuse.
#include "platform/excel/sheetreader.h"
#include "tests/excel/workbookfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>

namespace {

using excel::SheetData;

// Namespace attribute for the SpreadsheetML main schema, spliced into every hand-written root
// element (worksheet, sst, styleSheet, workbook) so each part carries the standard default
// namespace.
const QByteArray kMain = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

// Wraps the given row markup in a minimal worksheet. `before` lands between the root start tag and
// sheetData, so sheetXml(rows, "<dimension ref=\"A1\"/>") gives worksheet, then dimension, then
// sheetData holding the rows.
QByteArray sheetXml(const QByteArray& rows, const QByteArray& before = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet " + kMain + ">" + before + "<sheetData>" + rows +
           "</sheetData></worksheet>";
}

// Each test gets its own QTemporaryDir, so files written by one test never meet another's, and all
// of them go when the fixture is destroyed.
class Reader : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    // Uses EXPECT rather than ASSERT, so a failed read is reported with the reader's error text.
    // The test then goes on with whatever sheet came back, and the later cell checks show what
    // went wrong.
    SheetData read(const QString& file)
    {
        SheetData sheet;
        QString error;
        EXPECT_TRUE(excel::readFirstSheet(file, &sheet, &error)) << error.toStdString();
        return sheet;
    }

    // Names each workbook from a running counter (hand0.xlsx, hand1.xlsx, ...), so loops that
    // build one workbook per case keep every file distinct within the test's directory.
    SheetData readHand(const testxl::HandWorkbook& wb)
    {
        const QString file = path(QStringLiteral("hand%1.xlsx").arg(count_++));
        EXPECT_TRUE(testxl::writeHandWorkbook(file, wb));
        return read(file);
    }

    // ASSERT_TRUE here returns only from this helper, not from the test. On a failed open the
    // caller goes on and reads a file that was never written.
    void writeFile(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private:
    int count_ = 0;
};

// The dimension element claims A1 only, yet the expected range runs from row 3 to row 8 and from
// column 1 to column 10, so the used range must come from the cells themselves.
TEST_F(Reader, UsedRangeComesFromTheCellsAndStringsFromEverySource)
{
    testxl::HandWorkbook wb;
    // Shared string 0 is plain. String 1 splits its text into runs and adds a phonetic run that
    // must be dropped. String 2 uses _xHHHH_ escapes: _x000D_ becomes a carriage return and
    // _x005F_ an underscore, so _x005F_x0041_ comes back as the literal _x0041_.
    wb.sharedStrings = "<sst " + kMain + ">"
                       "<si><t>商品编码</t></si>"
                       "<si><r><t>苹</t></r><r><rPr><b/></rPr><t>果</t></r><rPh sb=\"0\" eb=\"1\"><t>ping</t></rPh></si>"
                       "<si><t>a_x000D_b_x005F_x0041_</t></si>"
                       "</sst>";
    wb.sheets.push_back(sheetXml(
        // The dimension lies; the cells tell. Row 5 is blank, row 8 holds only
        // formatted empty cells, row 7 has cells without references.
        "<row r=\"3\"><c r=\"B3\" t=\"s\"><v>0</v></c><c r=\"C3\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> 名称 </t></is></c></row>"
        "<row r=\"4\"><c r=\"B4\" t=\"s\"><v>1</v></c><c r=\"C4\"><v>6901234567890</v></c>"
        "<c r=\"D4\"><v>0.30000000000000004</v></c><c r=\"E4\" t=\"b\"><v>1</v></c><c r=\"F4\" t=\"e\"><v>#N/A</v></c>"
        "<c r=\"G4\" t=\"str\"><f>A1&amp;\"x\"</f><v>结果</v></c><c r=\"H4\"><f>1+1</f></c><c r=\"I4\" t=\"b\"><v>0</v></c></row>"
        "<row r=\"6\"><c r=\"B6\" t=\"inlineStr\"><is><r><t>红</t></r><r><t>苹果</t></r><rPh><t>hong</t></rPh></is></c>"
        "<c r=\"C6\" t=\"s\"><v>2</v></c><c r=\"D6\"><v>5</v></c><c r=\"E6\"><v>-12.5</v></c></row>"
        "<row r=\"7\"><c><v>1</v></c><c><v>1.23456789012345678E+17</v></c></row>"
        "<row r=\"8\" customFormat=\"1\"><c r=\"B8\" s=\"0\"/><c r=\"J8\" s=\"0\"/></row>",
        "<dimension ref=\"A1\"/>"));
    const SheetData s = readHand(wb);
    // Row 3 is the first row with cells. Row 8 counts as the last row, though its two cells are
    // empty and only formatted.
    EXPECT_EQ(s.firstRow(), 3);
    EXPECT_EQ(s.lastRow(), 8);
    // Column 1 comes from row 7, whose cells have no r attribute and so take columns 1 and 2 in
    // order. Column 10 is J8, one of the formatted empties.
    EXPECT_EQ(s.firstColumn(), 1);
    EXPECT_EQ(s.lastColumn(), 10);

    // Each case is a row, a column and the exact text expected. Number cells come back in General
    // form: 0.30000000000000004 rounds to 15 significant figures as 0.3, and
    // 1.23456789012345678E+17 becomes 123456789012345680. Booleans read True or False, an error
    // cell keeps its code, and a cell outside all rows, such as (1,1), reads empty.
    const struct {
        int row, col;
        const char* text;
    } cases[] = {
        {3, 2, "商品编码"},        {3, 3, " 名称 "},       {4, 2, "苹果"},  // no phonetic guide
        {4, 3, "6901234567890"},   {4, 4, "0.3"},           {4, 5, "True"},  {4, 6, "#N/A"},
        {4, 7, "结果"},            {4, 8, ""},              // a formula: its stored result only
        {4, 9, "False"},           {5, 2, ""},              {6, 2, "红苹果"}, {6, 3, "a\rb_x0041_"},
        {6, 4, "5"},               {6, 5, "-12.5"},         {7, 1, "1"},     {7, 2, "123456789012345680"},
        {8, 2, ""},                {1, 1, ""},
    };
    // The row and column go into the failure message, so a mismatch names its cell.
    for (const auto& c : cases)
        EXPECT_EQ(s.text(c.row, c.col), QString::fromUtf8(c.text)) << c.row << "," << c.col;
}

TEST_F(Reader, DatesByNumberFormatInBothDateSystems)
{
    // A cell's s attribute indexes cellXfs: 0 is General, 1 built-in 14, 2 to 4 the custom formats
    // 164 to 166, 5 built-in 22, 6 built-in 7, 7 built-in 58, 8 and 9 the custom 167 and 168. The
    // cellStyleXfs entry with format 14 must be ignored, since style 0 still reads as a plain
    // number.
    const QByteArray styles =
        "<styleSheet " + kMain + "><numFmts>"
        "<numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"[$¥-804]#,##0.00\"/>"
        "<numFmt numFmtId=\"166\" formatCode=\"0.00_);[Red]\\(0.00\\)\"/>"
        "<numFmt numFmtId=\"167\" formatCode=\"[h]:mm:ss\"/>"
        "<numFmt numFmtId=\"168\" formatCode=\"&quot;d&quot;0\"/>"
        "</numFmts>"
        "<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
        "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>"
        "<xf numFmtId=\"166\"/><xf numFmtId=\"22\"/><xf numFmtId=\"7\"/><xf numFmtId=\"58\"/><xf numFmtId=\"167\"/>"
        "<xf numFmtId=\"168\"/></cellXfs></styleSheet>";
    struct Case {
        const char* value;
        int style;
        bool date1904;
        const char* text;
    };
    // Serial 45413 is 2024-05-01 in the 1900 system. A fraction adds the time of day, so .5 gives
    // noon and .000011574 (about 1/86400) rounds to one second. Serials 59 and 61 sit on either
    // side of serial 60, which the 1900 system counts as a day. In the 1904 system the same date
    // is 43951, 1462 days less, and 0 is 1904-01-01.
    const Case cases[] = {
        {"45413", 1, false, "2024-05-01"},
        {"45413", 2, false, "2024-05-01"},            // custom 年月日
        {"45413", 7, false, "2024-05-01"},            // CJK built-in
        {"45413.5", 5, false, "2024-05-01 12:00:00"},
        {"45413.000011574", 1, false, "2024-05-01 00:00:01"},
        {"45413", 0, false, "45413"},                 // General: a number
        {"45413", 4, false, "45413"},                 // [Red] and escapes are no date
        {"45413", 9, false, "45413"},                 // a quoted d is no date
        {"1", 1, false, "1900-01-01"},
        {"59", 1, false, "1900-02-28"},
        {"61", 1, false, "1900-03-01"},               // after the day that never was
        {"0.75", 1, false, "18:00:00"},
        {"1.5", 8, false, "1900-01-01 12:00:00"},
        {"43951", 1, true, "2024-05-01"},
        {"0", 1, true, "1904-01-01"},
        {"12.345678", 3, false, "12.3457"},           // currency: 4 decimals
        {"12.345678", 6, false, "12.3457"},
    };
    // Every case builds its own workbook with the shared styles and its own date system. It then
    // reads A1 under the style being tested and B1 as a text control.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " style " + std::to_string(c.style));
        testxl::HandWorkbook wb;
        wb.styles = styles;
        wb.date1904 = c.date1904;
        wb.sheets.push_back(sheetXml("<row r=\"1\"><c r=\"A1\" s=\"" + QByteArray::number(c.style) + "\"><v>" +
                                     c.value + "</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>2024/5/1</t></is></c></row>"));
        const SheetData s = readHand(wb);
        EXPECT_EQ(s.text(1, 1), QString::fromUtf8(c.text));
        EXPECT_EQ(s.text(1, 2), QStringLiteral("2024/5/1"));  // a date typed as text stays text
    }
}

// General keeps at most 15 significant figures: 99999999999999.99 has 16 and rounds up to
// 100000000000000, and 0.3333333333333333 drops its last 3. Values below 0.0001 switch to exponent
// form, as 1e-05 shows. Text that is no number, such as abc, comes back as written, while the
// spaces around 42 are trimmed.
TEST_F(Reader, NumbersReadInGeneralFormWithFifteenDigits)
{
    // Plain decimals and the forms around them: exponents, more than 15
    // digits, leading and trailing zeros, tiny values, negative zero.
    const struct {
        const char* value;
        int style;  // 0 General, 1 currency
        const char* text;
    } cases[] = {
        {"0.1", 0, "0.1"},
        {"1E+15", 0, "1000000000000000"},
        {"1000000000000000", 0, "1000000000000000"},
        {"123456789012345678", 0, "123456789012345680"},
        {"-0.5", 0, "-0.5"},
        {"0.3333333333333333", 0, "0.333333333333333"},
        {"2.675", 0, "2.675"},
        {"2.6749999999999998", 0, "2.675"},
        {"-0", 0, "0"},
        {"0.0001", 0, "0.0001"},
        {"0.00001", 0, "1e-05"},
        {"1.5E-7", 0, "1.5e-07"},
        {"12.50", 0, "12.5"},
        {"007", 0, "7"},
        {"999999999999999", 0, "999999999999999"},
        {"99999999999999.99", 0, "100000000000000"},
        {"0.000123456789012345", 0, "0.000123456789012345"},
        {"-1234.5678", 0, "-1234.5678"},
        {" 42 ", 0, "42"},
        {"abc", 0, "abc"},
        {"2.5", 1, "2.5"},
        {"-0.0000", 1, "0"},
        {"1.23456", 1, "1.2346"},
        // A half in the fourth place goes to the even figure, as money is kept,
        // whichever side of the half its binary value lies on.
        {"1.00005", 1, "1"},
        {"0.00015", 1, "0.0002"},
        {"-10.00035", 1, "-10.0004"},
        {"99999999999.9999", 1, "99999999999.9999"},
    };
    // Row n holds case n alone in column A, with its style. The reading loop counts rows the same
    // way to find it again.
    QByteArray rows;
    int row = 0;
    for (const auto& c : cases) {
        const QByteArray r = QByteArray::number(++row);
        rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\" s=\"" + QByteArray::number(c.style) + "\"><v>" + c.value +
                "</v></c></row>";
    }
    testxl::HandWorkbook wb;
    // xf 0 is General and xf 1 takes built-in format 7, matching the style numbers 0 and 1 in the
    // cases. Currency rounds to four decimals and drops trailing zeros, so -0.0000 reads 0 with no
    // sign.
    wb.styles = "<styleSheet " + kMain + "><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"7\"/></cellXfs></styleSheet>";
    wb.sheets.push_back(sheetXml(rows));
    const SheetData s = readHand(wb);
    // Restarted so the reading loop walks the same row numbers the build loop gave out.
    row = 0;
    for (const auto& c : cases)
        EXPECT_EQ(s.text(++row, 1), QString::fromUtf8(c.text)) << c.value;
}

// Row 2 appears twice, with C2 first as 3 and later as 4, and A2 comes after C2 within its row.
// The spans attribute on row 1 carries no cell data.
TEST_F(Reader, SheetMarkupBeyondThePlainFormsReadsAlike)
{
    // Comments, CDATA, prefixed names, character references and line ends all
    // give the same cells as plain markup; cells out of order land in place.
    const QByteArray plain = sheetXml(
        "<row r=\"2\"><c r=\"C2\"><v>3</v></c><c r=\"A2\" t=\"inlineStr\"><is><t>a&amp;b&#x4E2D;</t></is></c></row>"
        "<row r=\"1\" spans=\"1:2\"><c r=\"B1\" t=\"inlineStr\"><is><t>x\ny</t></is></c></row>"
        "<row r=\"2\"><c r=\"B2\"><v>2</v></c><c r=\"C2\"><v>4</v></c></row>");
    // Same cells as the plain form, with a prefix on each element, a comment, a CDATA section
    // holding the ampersand, and a decimal reference for the character the plain form writes in
    // hex. It also puts CRLF in text, which XML line-end handling turns into the LF the plain form
    // holds.
    const QByteArray unusual =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<x:worksheet "
        "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><!-- made by hand --><x:sheetData>"
        "<x:row r=\"2\"><x:c r=\"C2\"><x:v>3</x:v></x:c><x:c r=\"A2\" t=\"inlineStr\"><x:is><x:t><![CDATA[a&b]]>&#20013;</x:t></x:is></x:c></x:row>"
        "<x:row r=\"1\"><x:c r=\"B1\" t=\"inlineStr\"><x:is><x:t>x\r\ny</x:t></x:is></x:c></x:row>"
        "<x:row r=\"2\"><x:c r=\"B2\"><x:v>2</x:v></x:c><x:c r=\"C2\"><x:v>4</x:v></x:c></x:row>"
        "</x:sheetData></x:worksheet>";
    // Both workbooks must give identical results, checked cell by cell.
    for (const QByteArray& xml : {plain, unusual}) {
        testxl::HandWorkbook wb;
        wb.sheets.push_back(xml);
        const SheetData s = readHand(wb);
        EXPECT_EQ(s.firstRow(), 1);
        EXPECT_EQ(s.lastRow(), 2);
        EXPECT_EQ(s.lastColumn(), 3);
        EXPECT_EQ(s.text(1, 2), QStringLiteral("x\ny"));
        EXPECT_EQ(s.text(2, 1), QStringLiteral("a&b中"));
        EXPECT_EQ(s.text(2, 2), QStringLiteral("2"));
        EXPECT_EQ(s.text(2, 3), QStringLiteral("4"));  // the later cell wins
        EXPECT_EQ(s.text(1, 1), QString());
    }

    // Broken markup is refused, however far into the sheet it sits.
    for (const QByteArray& rows : {QByteArray("<row r=\"1\"><c r=\"A1\"><v>1</c></v></row>"),
                                   QByteArray("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a & b</t></is></c></row>"),
                                   QByteArray("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>").repeated(20000) +
                                       "<row r=\"2\"><c r=\"A2\" r=\"B2\"><v>1</v></c></row>"}) {
        // The three broken sheets have end tags in the wrong order, a bare ampersand in text, and
        // a duplicated r attribute after 20000 good rows. After each refusal the sheet must hold
        // no cells at all, not even the rows read before the fault.
        testxl::HandWorkbook wb;
        wb.sheets.push_back(sheetXml(rows));
        const QString file = path(QStringLiteral("broken.xlsx"));
        ASSERT_TRUE(testxl::writeHandWorkbook(file, wb));
        SheetData sheet;
        QString error;
        EXPECT_FALSE(excel::readFirstSheet(file, &sheet, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("已损坏"))) << error.toStdString();
        EXPECT_TRUE(sheet.isEmpty());
    }
}

// The expected sheet is listed second. The first entry reaches a chartsheet through rId3 and must
// be skipped, and the hidden state of the second does not skip it. Neither sheetId 1 nor the part
// name sheet1.xml decides. The chosen sheet's target is absolute, so it resolves from the package
// root, while rId1's relative target resolves against xl/.
TEST_F(Reader, FirstWorksheetInTheWorkbooksOwnOrder)
{
    // The workbook lists a chart sheet, then sheet2.xml, then sheet1.xml.
    const QByteArray rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"/xl/worksheets/sheet2.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet\" Target=\"chartsheets/sheet1.xml\"/>"
        "</Relationships>";
    const QByteArray book =
        "<workbook " + kMain + " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        "<sheet name=\"图表\" sheetId=\"3\" r:id=\"rId3\"/>"
        "<sheet name=\"进货\" sheetId=\"2\" state=\"hidden\" r:id=\"rId2\"/>"
        "<sheet name=\"其他\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const QString file = path(QStringLiteral("order.xlsx"));
    // The package relationship part points at xl/workbook.xml, and the sheets are reached from
    // there through the workbook's own relationships. Each worksheet holds its own sheet name in
    // A1, so reading the wrong one shows at once.
    ASSERT_TRUE(testxl::writeZip(
        file, {{"_rels/.rels",
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
                "</Relationships>"},
               {"xl/workbook.xml", book},
               {"xl/_rels/workbook.xml.rels", rels},
               {"xl/chartsheets/sheet1.xml", "<chartsheet/>"},
               {"xl/worksheets/sheet1.xml", sheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>其他</t></is></c></row>")},
               {"xl/worksheets/sheet2.xml", sheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>进货</t></is></c></row>")}}));
    const SheetData s = read(file);
    EXPECT_EQ(s.name(), QStringLiteral("进货"));
    EXPECT_EQ(s.text(1, 1), QStringLiteral("进货"));
}

TEST_F(Reader, XlsFixtureThroughFreeXL)
{
    // The expectations show leading zeros and surrounding spaces kept in text cells, a text that
    // looks like a formula kept as typed, and a formula cell giving its stored result.
    const SheetData s = read(QStringLiteral(EXCEL_FIXTURES "/goods.xls"));
    EXPECT_EQ(s.name(), QStringLiteral("进货"));
    EXPECT_EQ(s.firstRow(), 2);
    EXPECT_EQ(s.lastRow(), 8);  // the formatted blanks of row 8 count
    EXPECT_EQ(s.lastColumn(), 6);
    const struct {
        int row, col;
        const char* text;
    } cases[] = {
        {2, 1, "商品编码"}, {2, 6, "备注"},
        {3, 1, "00123"},    {3, 2, "苹果"},  {3, 3, "2024-05-01"}, {3, 4, "5"},   {3, 5, "True"}, {3, 6, "=1+1"},
        {4, 1, "6901234567890"}, {4, 2, " 香蕉 "}, {4, 3, "2024-05-01 08:30:00"}, {4, 4, "12.5"}, {4, 5, "False"},
        {4, 6, "2024/5/1"},
        {5, 1, ""},
        {6, 1, "A-7"},      {6, 3, "2024-5-1"}, {6, 4, "0.3"}, {6, 5, "#N/A"}, {6, 6, "2"},  // an error; a formula's stored result
        {8, 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.text(c.row, c.col), QString::fromUtf8(c.text)) << c.row << "," << c.col;
}

TEST_F(Reader, XlsIn1904DateSystem)
{
    const SheetData s = read(QStringLiteral(EXCEL_FIXTURES "/dates1904.xls"));
    // A1 reads as 2024-05-01 only if the workbook's 1904 date system is applied, while B1 reads as
    // a plain number.
    EXPECT_EQ(s.text(1, 1), QStringLiteral("2024-05-01"));
    EXPECT_EQ(s.text(1, 2), QStringLiteral("43951"));
    EXPECT_EQ(s.text(1, 3), QStringLiteral("True"));  // a formula's stored Boolean
}

// Builds one BIFF record: a four-byte header holding the 16-bit little-endian record id and body
// length, then the body. biffRecord(0x0809, 16 bytes) is therefore 20 bytes long.
QByteArray biffRecord(quint16 id, const QByteArray& body)
{
    QByteArray r(4, '\0');
    qToLittleEndian<quint16>(id, r.data());
    qToLittleEndian<quint16>(quint16(body.size()), r.data() + 2);
    return r + body;
}

// Builds a BOF record. A version of 0x0600 gets a 16-byte body and any other version an 8-byte
// one. The version fills the first two bytes, the substream type the next two, and the rest stays
// zero.
QByteArray bof(quint16 version)
{
    QByteArray body(version == 0x0600 ? 16 : 8, '\0');
    qToLittleEndian<quint16>(version, body.data());
    qToLittleEndian<quint16>(0x0005, body.data() + 2);  // workbook globals
    return biffRecord(0x0809, body);
}

TEST_F(Reader, RefusesWhatItCannotReadWithAClearMessage)
{
    // The FILEPASS record follows the BOF at once, so the reader meets it before any cell.
    QByteArray filepass(6, '\0');  // XOR obfuscation
    const QByteArray encryptedXls =
        testxl::compoundFile({{"Workbook", bof(0x0600) + biffRecord(0x002F, filepass) + biffRecord(0x000A, {})}});
    // Ten raw bytes with no compound file around them. The reader must still tell this old format
    // apart from a non-workbook and name Excel 95 in its refusal.
    QByteArray biff4(4, '\0');
    biff4[0] = 0x09;
    biff4[1] = 0x04;
    biff4[2] = 0x06;
    biff4 += QByteArray(6, '\0');

    struct Case {
        const char* name;
        QByteArray bytes;  // empty with zip set: written as that zip
        testxl::Entries zip;
        const char* says;
    };
    // Each refusal must name its cause. Encryption appears as a compound file holding the
    // encryption streams under an .xlsx name, or as a FILEPASS record. Then come the binary .xlsb
    // workbook part and files older than BIFF8, one with a Book stream and a 0x0500 BOF. The
    // non-workbooks are HTML, comma-separated text, an empty file, a compound file with only a
    // Word stream and an OpenDocument zip. A PK signature with no real zip behind it counts as
    // damaged.
    const Case cases[] = {
        {"加密.xlsx", testxl::compoundFile({{"EncryptionInfo", "x"}, {"EncryptedPackage", "y"}}), {}, "加密"},
        {"加密.xls", encryptedXls, {}, "加密"},
        {"二进制.xlsb", {}, {{"_rels/.rels",
                              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                              "<Relationship Id=\"r\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.bin\"/>"
                              "</Relationships>"},
                             {"xl/workbook.bin", "\x83\x01"}}, ".xlsb"},
        {"旧版.xls", testxl::compoundFile({{"Book", bof(0x0500) + biffRecord(0x000A, {})}}), {}, "Excel 95"},
        {"更旧.xls", biff4, {}, "Excel 95"},
        {"网页.xls", "<html><body><table><tr><td>1</td></tr></table></body></html>", {}, "不是Excel工作簿"},
        {"文本.xls", "商品编码,商品名称\n001,苹果\n", {}, "不是Excel工作簿"},
        {"空.xls", "", {}, "不是Excel工作簿"},
        {"文档.xls", testxl::compoundFile({{"WordDocument", "w"}}), {}, "不是Excel工作簿"},
        {"表格.xlsx", {}, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", "<x/>"}},
         "不是Excel工作簿"},
        {"坏.xlsx", "PK\x03\x04 this is not a zip at all", {}, "已损坏"},
    };
    // Each file is named after its case, so the check on c.name proves the message quotes the
    // file's own name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromUtf8(c.name));
        // Cases with zip entries are packed as a zip. The rest are written as raw bytes, and an
        // empty bytes field makes an empty file.
        if (!c.zip.empty())
            ASSERT_TRUE(testxl::writeZip(file, c.zip));
        else
            writeFile(file, c.bytes);
        SheetData s;
        // A cell set beforehand proves that a refused read clears the output sheet instead of
        // leaving its old contents.
        s.set(1, 1, QStringLiteral("stale"));
        QString error;
        EXPECT_FALSE(excel::readFirstSheet(file, &s, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.name))) << error.toStdString();
        EXPECT_TRUE(s.isEmpty());
    }
    QString error;
    SheetData s;
    // The file is never created in the temporary directory, so opening it fails at the system
    // level.
    EXPECT_FALSE(excel::readFirstSheet(path(QStringLiteral("没有.xlsx")), &s, &error));
    // Why, in Chinese first: the system's words only in brackets after it.
    EXPECT_TRUE(error.startsWith(QStringLiteral("无法打开文件“没有.xlsx”：文件或文件夹不存在（"))) << error.toStdString();
}

// Odd rows point column A at shared index 0 and even rows at index 3, so row 1 reads 苹果 and row 2
// 梨. Column B always names index 1, the empty string, and must read as a null QString. Row 301
// carries the 5000-character shared text and a 70001-character inline text, checked through both
// text() and view().
TEST_F(Reader, SharedStringsRepeatedEmptyAndLongReadAsWritten)
{
    // Many cells name the same shared strings; an empty shared string is no
    // value; texts longer than a pool piece's limit, shared or inline, come back whole.
    const QString longShared = QStringLiteral("长").repeated(5000);
    const QString longInline = QStringLiteral("x").repeated(70000) + QStringLiteral("尾");
    testxl::HandWorkbook wb;
    wb.sharedStrings = "<sst " + kMain + "><si><t>苹果</t></si><si><t></t></si><si><t>" + longShared.toUtf8() +
                       "</t></si><si><t>梨</t></si></sst>";
    QByteArray rows;
    for (int r = 1; r <= 300; ++r) {
        const QByteArray n = QByteArray::number(r);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + QByteArray::number(r % 2 ? 0 : 3) +
                "</v></c><c r=\"B" + n + "\" t=\"s\"><v>1</v></c><c r=\"C" + n +
                "\" t=\"inlineStr\"><is><t>" + QByteArray::number(r * 7) + "</t></is></c></row>";
    }
    rows += "<row r=\"301\"><c r=\"A301\" t=\"s\"><v>2</v></c><c r=\"B301\" t=\"inlineStr\"><is><t>" +
            longInline.toUtf8() + "</t></is></c></row>";
    wb.sheets.push_back(sheetXml(rows));
    const SheetData s = readHand(wb);
    EXPECT_EQ(s.lastRow(), 301);
    EXPECT_EQ(s.lastColumn(), 3);  // the empty shared strings still count for the used range
    for (int r = 1; r <= 300; ++r) {
        const QString fruit = r % 2 ? QStringLiteral("苹果") : QStringLiteral("梨");
        ASSERT_EQ(s.text(r, 1), fruit) << r;
        ASSERT_EQ(s.view(r, 1), fruit) << r;
        ASSERT_EQ(s.text(r, 2), QString()) << r;
        ASSERT_EQ(s.text(r, 3), QString::number(r * 7)) << r;
    }
    EXPECT_EQ(s.text(301, 1), longShared);
    EXPECT_EQ(s.text(301, 2), longInline);
    EXPECT_EQ(s.view(301, 2), longInline);
    EXPECT_EQ(s.text(301, 3), QString());
}

// The sheet's own storage, filled the ways a reader can fill it, against a
// plain map of the same cells.
TEST(SheetStorage, EveryCellReadsBackWhateverTheOrderRepeatsAndLengths)
{
    // One write: a text set directly, or, when shared is 0 or more, an index into sharedList
    // passed through setShared.
    struct Put {
        int row, col;
        QString text;
        int shared = -1;  // a shared string's index instead of the text
    };
    // Index 2 is an empty string and index 3 a 6000-character text, so shared cells also cover the
    // empty and over-long cases.
    const QStringList sharedList = {QStringLiteral("商品"), QStringLiteral("客户甲"), QString(), QStringLiteral("x").repeated(6000)};
    // Gives a text unique to i, since i itself is part of it. The product is taken in qint64
    // because i reaches 180003 here, and 180003 * 7919 is about 1.43e9, near the int limit.
    const auto distinct = [](int i) { return QStringLiteral("值%1-%2").arg(i).arg(qint64(i) * 7919 % 1000); };
    const struct Case {
        const char* name;
        // Each case generates its writes only when the loop calls puts(), so the large lists exist
        // one at a time.
        std::function<std::vector<Put>()> puts;
    } cases[] = {
        // Enough different texts for several pool pieces and for texts that
        // share a slot of the table of recent texts.
        {"row by row, all different", [&] {
             std::vector<Put> p;
             for (int r = 1; r <= 60000; ++r)
                 for (int c = 1; c <= 3; ++c)
                     p.push_back({r, c, distinct(r * 3 + c)});
             return p;
         }},
        {"row by row, few values over and over", [&] {
             // (r * c) % 17 * 0.5 takes only 17 values, 0 to 8 in halves, so the same few texts
             // repeat across 30000 cells.
             std::vector<Put> p;
             for (int r = 1; r <= 5000; ++r)
                 for (int c = 1; c <= 6; ++c)
                     p.push_back({r, c, QString::number((r * c) % 17 * 0.5)});
             return p;
         }},
        // Every cell lands in an earlier row: rows move, and the storage is
        // packed again now and then.
        {"column by column", [&] {
             std::vector<Put> p;
             for (int c = 1; c <= 260; ++c)
                 for (int r = 1; r <= 400; ++r)
                     p.push_back({r, c, distinct(r * 1000 + c)});
             return p;
         }},
        {"odd columns filled in after the even ones", [&] {
             std::vector<Put> p;
             // Pass 0 fills columns 2, 4, ..., 12, and pass 1 then fills 1, 3, ..., 11, so each
             // later write lands left of cells already in its row.
             for (int pass = 0; pass < 2; ++pass)
                 for (int r = 1; r <= 500; ++r)
                     for (int c = 2 - pass; c <= 12; c += 2)
                         p.push_back({r, c, distinct(r * 100 + c)});
             return p;
         }},
        {"columns right to left, rows bottom to top", [&] {
             std::vector<Put> p;
             for (int r = 300; r >= 1; --r)
                 for (int c = 9; c >= 1; --c)
                     p.push_back({r, c, distinct(r * 10 + c)});
             return p;
         }},
        {"cells set again, the later wins", [&] {
             // All 1000 cells first hold the same text. The second sweep rewrites each cell right
             // to left, and every third row goes through shared index c % 4, which includes the
             // empty and the long shared text. Then (2,3) is written a third time.
             std::vector<Put> p;
             for (int r = 1; r <= 200; ++r)
                 for (int c = 1; c <= 5; ++c)
                     p.push_back({r, c, QStringLiteral("旧")});
             for (int r = 1; r <= 200; ++r)
                 for (int c = 5; c >= 1; --c)
                     p.push_back({r, c, r % 3 ? distinct(r * c) : QString(), r % 3 ? -1 : c % 4});
             p.push_back({2, 3, QStringLiteral("再一次")});
             return p;
         }},
        {"empty, long and shared texts among the rest", [&] {
             // Per row: column 1 gets an empty text and column 2 shared index r % 4. Column 4 gets
             // a distinct text, except every 500th row, where it takes 4096 + r characters. Column
             // 7 gets r % 50 copies of y, empty when r is a multiple of 50. Columns 3, 5 and 6
             // stay unset for the neighbour checks.
             std::vector<Put> p;
             for (int r = 1; r <= 2000; ++r) {
                 p.push_back({r, 1, QString()});
                 p.push_back({r, 2, QString(), r % 4});
                 p.push_back({r, 4, r % 500 ? distinct(r) : QStringLiteral("长").repeated(4096 + r)});
                 p.push_back({r, 7, QStringLiteral("y").repeated(r % 50)});
             }
             return p;
         }},
        {"rows far apart and columns far right", [&] {
             // Row 1048576 and column 16384 are the largest a worksheet in the .xlsx format
             // allows. The other writes come after this one and lie far to its left.
             return std::vector<Put>{{1048576, 16384, QStringLiteral("末")}, {1, 1, QStringLiteral("首")},
                                     {70000, 300, QStringLiteral("中")}, {70000, 2, QStringLiteral("左")}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SheetData s;
        s.setSharedStrings(sharedList);
        // want keeps only the last write for each cell, as the storage must. lastRow and lastCol
        // take the maximum over every write, empty texts included, so setting an empty value still
        // widens the expected range.
        std::map<std::pair<int, int>, QString> want;
        int lastRow = 0, lastCol = 0;
        for (const Put& p : c.puts()) {
            if (p.shared >= 0)
                s.setShared(p.row, p.col, p.shared);
            else
                s.set(p.row, p.col, p.text);
            want[{p.row, p.col}] = p.shared >= 0 ? sharedList[p.shared] : p.text;
            lastRow = std::max(lastRow, p.row);
            lastCol = std::max(lastCol, p.col);
        }
        EXPECT_EQ(s.lastRow(), lastRow);
        EXPECT_EQ(s.lastColumn(), lastCol);
        // A copy must read back the same cells, shared strings and long texts included.
        const SheetData copy = s;
        for (const auto& [at, text] : want) {
            ASSERT_EQ(s.text(at.first, at.second), text) << at.first << "," << at.second;
            ASSERT_EQ(s.view(at.first, at.second), text) << at.first << "," << at.second;
            ASSERT_EQ(copy.text(at.first, at.second), text) << at.first << "," << at.second;
            // The neighbours not set stay empty.
            for (const auto& [r, col] : {std::pair{at.first, at.second + 1}, std::pair{at.first + 1, at.second}}) {
                if (!want.count({r, col})) {
                    ASSERT_EQ(s.text(r, col), QString()) << r << "," << col;
                }
            }
        }
    }
}

}  // namespace
