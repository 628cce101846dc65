/*
 * Checks the sms rules helpers by table-driven cases that pass literal inputs in and compare each
 * result to an expected value. The helpers below build those inputs: `s` decodes UTF-8 literals,
 * and `numbers` builds long, predictable number lists. The batching cases check how a list is cut
 * into calls of at most 200 entries. The length cases check GBK byte counts and the limit on text
 * plus signature. The rest check how recipient numbers are selected and unselected, and how send
 * result codes are combined and turned into text.
 */
#include "platform/sms/smsrules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The literals hold Chinese text and full-width commas, so they must be decoded as UTF-8 to match
// what the helpers see.
QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Each number is "139" plus the index padded to 8 digits, so entry 200 is "13900000200" and the
// last of 450 is "13900000449".
QString numbers(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'));
    return list.join(u',');
}

// Empty parts are kept by split, so "a,,b" counts as 3 entries, matching how the batcher counts.
QList<int> sizes(const QStringList& batches)
{
    QList<int> out;
    for (const QString& b : batches)
        out << int(b.split(u',').size());
    return out;
}

TEST(SmsBatchTest, AtMostTwoHundredNumbersPerCall)
{
    const struct {
        int count;
        // With 450 numbers, two full batches of 200 are cut before the remaining 50.
        QList<int> batches;
    } cases[] = {{1, {1}}, {200, {200}}, {201, {200, 1}}, {401, {200, 200, 1}}, {450, {200, 200, 50}}};
    for (const auto& c : cases)
        EXPECT_EQ(sizes(sms::numberBatches(numbers(c.count))), c.batches) << c.count;

    // The batches are the list in order, nothing lost or repeated.
    const QStringList batches = sms::numberBatches(numbers(450));
    // Joining the batches gives the original list back only because `numbers` uses plain commas,
    // which the batcher leaves as they are.
    EXPECT_EQ(batches.join(u','), numbers(450));
    EXPECT_TRUE(batches[1].startsWith(QStringLiteral("13900000200,")));
    EXPECT_EQ(batches[2].split(u',').last(), QStringLiteral("13900000449"));
}

// Full-width commas, blanks and line breaks become plain commas; "\r\n" counts as one separator, a
// trailing comma stays, and an empty list yields no batches.
TEST(SmsBatchTest, SeparatorsAndEmptyEntries)
{
    const struct {
        const char* list;
        QStringList batches;
    } cases[] = {
        {"13800000001，13800000002 13800000003", {"13800000001,13800000002,13800000003"}},
        {"13800000001,,13800000002", {"13800000001,,13800000002"}},
        // a comma and a blank are two separators: the empty entry between them is sent
        {"13800000001, 13800000002", {"13800000001,,13800000002"}},
        {"13800000001\r\n13800000002\n13800000003", {"13800000001,13800000002,13800000003"}},
        {"13800000001,", {"13800000001,"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sms::numberBatches(s(c.list)), c.batches) << c.list;
    // Empty entries count towards the 200.
    EXPECT_EQ(sizes(sms::numberBatches(numbers(199) + QStringLiteral(",,13800000001"))), (QList<int>{200, 1}));
}

// ASCII counts 1 byte and Chinese 2. Both byte counters must give the same answer for every case,
// including the odd ones such as "€" and the emoji.
TEST(SmsLengthTest, GbkBytes)
{
    const struct {
        const char* text;
        int bytes;
    } cases[] = {
        {"abc 123", 7}, {"中文", 4}, {"【签名】", 8}, {"新品8折！", 9}, {"€", 1}, {"é", 2}, {"😀", 1}, {"", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sms::gbkByteLength(s(c.text)), c.bytes) << c.text;
        EXPECT_EQ(sms::gbkByteLengthIconv(s(c.text)), c.bytes) << c.text;
    }
}

TEST(SmsLengthTest, TextPlusSignatureUpTo998Bytes)
{
    // The blanks are not trimmed: 2 blanks plus 2 Chinese characters make 6 bytes.
    const QString signature = s(" 宏达 ");  // blanks count: 6 bytes
    const QString chinese = QString(494, QChar(0x5E97));  // 店 x 494 = 988 bytes
    // 988 + 4 + 6 = 998 is the largest accepted total; one more letter gives 999.
    EXPECT_TRUE(sms::smsWithinLength(chinese + QStringLiteral("abcd"), signature));    // 998
    EXPECT_FALSE(sms::smsWithinLength(chinese + QStringLiteral("abcde"), signature));  // 999
    // A third blank makes the signature 7 bytes, so the total is 999 and the text is refused.
    // Moving the blanks to the end keeps 6 bytes, and the text passes.
    EXPECT_FALSE(sms::smsWithinLength(chinese + QStringLiteral("abcd"), s(" 宏达  ")));
    EXPECT_TRUE(sms::smsWithinLength(chinese + QStringLiteral("abcd"), s("宏达  ")));
}

struct Step {
    enum Kind { Select, Unselect } kind;
    const char* mobile;
    const char* numbers;  // the lists after the step
    // Comma-joined extra copies, one for each time a number was selected while already in the
    // list.
    const char* repeats;
};

struct ListCase {
    const char* name;
    const char* start;  // the number list before the first step
    std::vector<Step> steps;
};

// Selecting a number that is already listed adds it to the repeats instead of the numbers.
// Unselecting drops a repeat first and the entry only when no repeat is left. Only numbers that
// are 11 characters after trimming are acted on.
TEST(SmsNumberListTest, SelectAndUnselect)
{
    const char* A = "13800000001";
    const ListCase cases[] = {
        {"SharedNumberStaysWhileOnePartyHasIt",
         "",
         {{Step::Select, A, A, ""},
          {Step::Select, A, A, A},
          {Step::Unselect, A, A, ""},
          {Step::Unselect, A, "", ""}}},
        {"ThreePartiesShareOneNumber",
         "",
         {{Step::Select, A, A, ""},
          {Step::Select, A, A, A},
          {Step::Select, A, A, "13800000001,13800000001"},
          {Step::Unselect, A, A, A},
          {Step::Unselect, A, A, ""},
          {Step::Unselect, A, "", ""}}},
        {"OnlyElevenCharactersCount",
         "13900000000",
         {{Step::Select, "1380000000", "13900000000", ""},
          {Step::Select, "138000000012", "13900000000", ""},
          {Step::Select, " 13800000001 ", "13900000000,13800000001", ""},
          {Step::Unselect, "1380000000", "13900000000,13800000001", ""}}},
        {"LongerTypedNumberIsNoDuplicate",
         "8613800000001",
         {{Step::Select, A, "8613800000001,13800000001", ""},
          {Step::Unselect, A, "8613800000001", ""}}},
        {"NumberDeletedByHandLeavesTheListAlone", "13900000000", {{Step::Unselect, A, "13900000000", ""}}},
        {"TypedSeparatorsStay",
         "13900000000，13800000001 13700000000",
         {{Step::Select, "13700000000", "13900000000，13800000001 13700000000", "13700000000"},
          {Step::Unselect, "13700000000", "13900000000，13800000001 13700000000", ""},
          {Step::Unselect, A, "13900000000，13700000000", ""},
          {Step::Unselect, "13700000000", "13900000000", ""}}},
        {"HandTypedTwiceBothLeave", "13800000001,13900000000,13800000001", {{Step::Unselect, A, "13900000000", ""}}},
    };
    for (const ListCase& c : cases) {
        // Each case starts from its own list with no repeats.
        sms::NumberLists lists{s(c.start), {}};
        int i = 0;
        for (const Step& step : c.steps) {
            if (step.kind == Step::Select)
                sms::selectNumber(lists, s(step.mobile));
            else
                sms::unselectNumber(lists, s(step.mobile));
            // The step index in the message points to the first step whose lists differ.
            EXPECT_EQ(lists.numbers, s(step.numbers)) << c.name << " step " << i;
            EXPECT_EQ(lists.repeats, s(step.repeats)) << c.name << " step " << i;
            ++i;
        }
    }
}

// A number inside a longer entry, such as one with a country prefix, does not match, while blanks
// and a trailing comma around an entry are ignored.
TEST(SmsNumberListTest, WholeEntriesOnly)
{
    const QString list = s("8613800000001，13900000000 ,");
    EXPECT_FALSE(sms::listHasNumber(list, QStringLiteral("13800000001")));
    EXPECT_TRUE(sms::listHasNumber(list, QStringLiteral("13900000000")));
    EXPECT_TRUE(sms::listHasNumber(list, QStringLiteral("8613800000001")));
}

// Rows already selected, numbers not 11 characters long and empty rows are skipped. A number seen
// again after trimming goes to the repeats.
TEST(SmsNumberListTest, SelectAllCollectsUnselectedRowsInOrder)
{
    const QList<sms::RecipientRow> rows{
        {QStringLiteral("13800000003"), false}, {QStringLiteral("13800000001"), false},
        {QStringLiteral("1380000000"), false},  {QStringLiteral("13800000002"), true},
        {QStringLiteral(" 13800000003"), false}, {QString(), false},
        {QStringLiteral("13800000004"), false},
    };
    const sms::NumberLists lists = sms::collectNumbers(rows);
    EXPECT_EQ(lists.numbers, QStringLiteral("13800000003,13800000001,13800000004"));
    EXPECT_EQ(lists.repeats, QStringLiteral("13800000003"));
    // The given text comes first in the repeats, ahead of the repeats found in the rows.
    EXPECT_EQ(sms::collectNumbers(rows, QStringLiteral("13900000000")).repeats,
              QStringLiteral("13900000000,13800000003"));
}

// The first code other than 1 is the overall result, and an empty list gives 0.
TEST(SmsResultTest, FirstFailingBatchDecides)
{
    const struct {
        QList<int> results;
        int overall;
    } cases[] = {
        {{1}, 1}, {{1, 1, 1}, 1}, {{17, 1}, 17}, {{1, 17, 1, 18}, 17}, {{1, 1, 109}, 109}, {{0, 1}, 0}, {{}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sms::overallSendResult(c.results), c.overall) << ::testing::PrintToString(c.results.toVector());
}

// Some codes share one text, as 20 with 21 and 112 with 113. Any code without its own text,
// negative ones included, gets a shared prefix followed by the number, as with 57.
TEST(SmsResultTest, TextOfEachCode)
{
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {1, "成功!"},
        {0, "失败!"},
        {2, "服务器返回:重复登录，如在同一TCP/IP连接中连续两次以上请求登录"},
        {18, "服务器返回:发送定时信息失败 序列号非法或者余额不足"},
        {20, "服务器返回:审核失败"},
        {21, "服务器返回:审核失败"},
        {27, "服务器返回:查询单条短信费用错误码"},
        {101, "网络故障"},
        {103, "注册企业基本信息失败，当软件注册号码注册成功,但整体还是失败，要重新注册"},
        {106, "卡号或密码为空或无效"},
        {112, "定时时间为空或格式不正确"},
        {113, "定时时间为空或格式不正确"},
        {125, "初始化通讯SOCKET失败"},
        {126, "获取响应值失败"},
        {201, "计费失败，请充值"},
        {999, "函数调用频率过快"},
        {-1, "加载 EUCPComm.DLL 动态库失败"},
        {5, "其它错误值: 5"},
        {28, "其它错误值: 28"},
        {57, "其它错误值: 57"},
        {123, "其它错误值: 123"},
        {-7, "其它错误值: -7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sms::smsResultText(c.code), s(c.text)) << c.code;
}

}  // namespace
