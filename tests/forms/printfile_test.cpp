// A printer's PDF file put in place only when whole, although the printer
// never hears of its own lost writes.
#include "platform/forms/printfile.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// What went missing of the printer's file after it was written.
struct LossCase {
    const char* name;
    double from, to;  // the part lost, as shares of the file; equal: none
    bool whole;
};

void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }

class PrintFileLoss : public ::testing::TestWithParam<LossCase> {};

// A part lost from the end or out of the middle (the rest written on, every
// object after it moved) is found: finish() says so and the earlier file
// stays byte for byte. A whole file takes its place.
TEST_P(PrintFileLoss, OnlyAWholePdfTakesThePlaceOfTheEarlierFile)
{
    const LossCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("report.pdf"));
    const QByteArray earlier = "%PDF-1.4 earlier report\n";
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(earlier);
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(target);
    forms::PrintFile file(&printer);
    ASSERT_TRUE(file.ready()) << file.error().toStdString();
    {
        QPainter painter;
        ASSERT_TRUE(painter.begin(&printer));
        for (int page = 1; page <= 3; ++page) {
            if (page > 1)
                printer.newPage();
            painter.drawText(QPointF(200, 200), QStringLiteral("销售出货报表 第%1页").arg(page));
        }
        ASSERT_TRUE(painter.end());
    }
    // The lost part, as a failed write leaves it when the writer goes on.
    QFile scratch(printer.outputFileName());
    ASSERT_NE(scratch.fileName(), target);
    ASSERT_TRUE(scratch.open(QIODevice::ReadWrite));
    QByteArray bytes = scratch.readAll();
    const qsizetype from = qsizetype(bytes.size() * c.from), to = qsizetype(bytes.size() * c.to);
    bytes.remove(from, to - from);
    ASSERT_TRUE(scratch.resize(0));
    ASSERT_TRUE(scratch.seek(0));
    ASSERT_EQ(scratch.write(bytes), bytes.size());
    scratch.close();

    EXPECT_EQ(file.finish(), c.whole) << file.error().toStdString();
    QFile result(target);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    const QByteArray now = result.readAll();
    if (c.whole) {
        EXPECT_EQ(now, bytes);
        EXPECT_TRUE(file.error().isEmpty());
    } else {
        EXPECT_EQ(now, earlier);
        EXPECT_TRUE(file.error().startsWith(QStringLiteral("无法写入文件 ") + QDir::toNativeSeparators(target) + QStringLiteral("（")))
            << file.error().toStdString();
    }
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintFileLoss,
                         ::testing::Values(LossCase{"whole", 0, 0, true},
                                           LossCase{"end_cut_off", 0.6, 1.0, false},
                                           LossCase{"trailer_line_cut_off", 0.999, 1.0, false},
                                           LossCase{"part_lost_from_the_middle", 0.3, 0.35, false},
                                           LossCase{"part_lost_from_the_cross_reference", 0.97, 0.975, false}),
                         [](const ::testing::TestParamInfo<LossCase>& info) { return std::string(info.param.name); });

}  // namespace
