/*
 * Rules the sending window applies to number lists, message length and gateway result codes. A
 * number list is a string whose entries are split at ASCII or full-width commas, blanks and line
 * breaks. pieces keeps each separator, so removing an entry can rejoin the rest unchanged.
 * selectNumber, unselectNumber and collectNumbers keep two lists in step: the first occurrence of
 * a number goes into numbers, later ones into repeats. Length is measured in GBK bytes, through
 * Qt's encoder or, where that codec is missing, through iconv.
 */
#include "platform/sms/smsrules.h"

#include <QHash>
#include <QStringEncoder>

#include <iconv.h>

namespace sms {

namespace {

// The full-width comma counts as a separator alongside the ASCII one; tabs do not.
bool isSeparator(QChar c)
{
    return c == u',' || c == u'，' || c == u' ' || c == u'\r' || c == u'\n';
}

// An entry of a number list and the separator after it (empty for the last).
struct Piece {
    QString entry;
    QString separator;
};

// Adjacent separators produce empty entries, and a trailing separator produces an empty last
// entry. Example: "a,,b" gives a with ",", an empty entry with ",", then b with no separator; an
// empty list gives no pieces.
QList<Piece> pieces(const QString& list)
{
    QList<Piece> out;
    if (list.isEmpty())
        return out;
    int start = 0;
    const int n = list.size();
    // The loop runs one position past the end, so the text after the last separator becomes the
    // final piece.
    for (int i = 0; i <= n; ++i) {
        if (i < n && !isSeparator(list[i]))
            continue;
        Piece p{list.mid(start, i - start), {}};
        if (i < n) {
            // CR LF is one line break, not an empty entry between two.
            const int len = (list[i] == u'\r' && i + 1 < n && list[i + 1] == u'\n') ? 2 : 1;
            p.separator = list.mid(i, len);
            i += len - 1;
        }
        out.append(p);
        // i now rests on the separator's last character, so the next entry starts just after it.
        start = i + 1;
    }
    return out;
}

QString join(const QList<Piece>& ps)
{
    QString s;
    for (const Piece& p : ps)
        s += p.entry + p.separator;
    return s;
}

// New numbers are always joined with an ASCII comma, whatever separators the list already uses.
void append(QString& list, const QString& number)
{
    if (!list.isEmpty())
        list += u',';
    list += number;
}

// Drops entries equal to number (all of them, or only the first when once),
// each with the separator after it, or before it for the last entry.
bool removeNumber(QString& list, const QString& number, bool once)
{
    const QList<Piece> ps = pieces(list);
    QList<Piece> kept;
    bool removed = false;
    bool lastRemoved = false;
    for (const Piece& p : ps) {
        // Entries are compared after trimming, so a number with blanks around it still matches;
        // with once, dropping stops after the first match.
        const bool drop = p.entry.trimmed() == number && !(once && removed);
        removed = removed || drop;
        lastRemoved = drop;
        if (!drop)
            kept.append(p);
    }
    if (!removed)
        return false;
    // When the last entry goes, the new last entry would keep its trailing separator, so it is
    // cleared. Example: removing b from "a,b" keeps a with ",", which becomes "a".
    if (lastRemoved && !kept.isEmpty())
        kept.last().separator.clear();
    list = join(kept);
    return true;
}

}  // namespace

QStringList numberEntries(const QString& numberList)
{
    QStringList out;
    for (const Piece& p : pieces(numberList))
        out.append(p.entry);
    return out;
}

// A batch size below 1 falls back to kBatchSize. Entries, empty ones included, are rejoined with
// ASCII commas. Example: 5 entries with batch size 2 give batches of 2, 2 and 1; an empty list
// gives no batches.
QStringList numberBatches(const QString& numberList, int batchSize)
{
    if (batchSize < 1)
        batchSize = kBatchSize;
    const QStringList entries = numberEntries(numberList);
    QStringList batches;
    for (qsizetype i = 0; i < entries.size(); i += batchSize)
        batches.append(entries.mid(i, batchSize).join(u','));
    return batches;
}

int gbkByteLength(const QString& text)
{
    // When this Qt build has no GBK codec, the count comes from iconv instead.
    QStringEncoder encoder("GBK");
    if (!encoder.isValid())
        return gbkByteLengthIconv(text);
    const QByteArray bytes = encoder.encode(text);
    return int(bytes.size());
}

int gbkByteLengthIconv(const QString& text)
{
    // CP936 is tried first, then GBK; if neither opens, each non-ASCII character counts as two
    // bytes.
    iconv_t cd = iconv_open("CP936", "UTF-8");
    if (cd == iconv_t(-1))
        cd = iconv_open("GBK", "UTF-8");
    int bytes = 0;
    const QList<uint> codePoints = text.toUcs4();
    for (uint cp : codePoints) {
        if (cp < 0x80 || cd == iconv_t(-1)) {
            bytes += cp < 0x80 ? 1 : 2;
            continue;
        }
        // Each code point is converted on its own, so a character outside GBK adds one byte
        // instead of stopping the count.
        QByteArray in = QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1).toUtf8();
        char out[8];
        char* inPtr = in.data();
        size_t inLeft = size_t(in.size());
        char* outPtr = out;
        size_t outLeft = sizeof out;
        // Resets the converter's shift state before each character.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1))
            bytes += 1;  // not in GBK: written as "?"
        else
            bytes += int(sizeof out - outLeft);
    }
    if (cd != iconv_t(-1))
        iconv_close(cd);
    return bytes;
}

bool smsWithinLength(const QString& content, const QString& signature)
{
    // Content and signature are measured separately, and their sum is compared with kMaxSmsBytes.
    return gbkByteLength(content) + gbkByteLength(signature) <= kMaxSmsBytes;
}

bool qualifiesAsMobile(const QString& mobile)
{
    // Only the length of the trimmed text is checked: any eleven characters count as a mobile
    // number.
    return mobile.trimmed().size() == 11;
}

bool listHasNumber(const QString& list, const QString& number)
{
    const QString n = number.trimmed();
    for (const Piece& p : pieces(list))
        if (p.entry.trimmed() == n)
            return true;
    return false;
}

// A number already in numbers goes to repeats instead, so numbers holds each number once and
// repeats records the extra selections.
void selectNumber(NumberLists& lists, const QString& mobile)
{
    if (!qualifiesAsMobile(mobile))
        return;
    const QString n = mobile.trimmed();
    append(listHasNumber(lists.numbers, n) ? lists.repeats : lists.numbers, n);
}

void unselectNumber(NumberLists& lists, const QString& mobile)
{
    if (!qualifiesAsMobile(mobile))
        return;
    const QString n = mobile.trimmed();
    // Repeats are taken back first, one per call; only when no repeat remains are all copies in
    // numbers dropped. Example: selecting X twice gives numbers X and repeats X; the first
    // unselect empties repeats, the second empties numbers.
    if (!removeNumber(lists.repeats, n, true))
        removeNumber(lists.numbers, n, false);
}

NumberLists collectNumbers(const QList<RecipientRow>& rows, const QString& repeats)
{
    // Starts from the given repeats and an empty numbers list; rows already selected, and rows
    // without an eleven-character number, are skipped.
    NumberLists out{{}, repeats};
    for (const RecipientRow& row : rows) {
        if (row.selected || !qualifiesAsMobile(row.mobile))
            continue;
        const QString n = row.mobile.trimmed();
        append(listHasNumber(out.numbers, n) ? out.repeats : out.numbers, n);
    }
    return out;
}

// An empty list counts as failure (0). Otherwise the first result other than 1 becomes the overall
// result, and later codes are not reported. Example: {1, 109, 17} gives 109.
int overallSendResult(const QList<int>& batchResults)
{
    if (batchResults.isEmpty())
        return 0;
    for (int r : batchResults)
        if (r != 1)
            return r;
    return 1;
}

QString smsResultText(int code)
{
    // Texts for the result codes, built once on first use.
    static const QHash<int, QString> texts{
        {1, QStringLiteral("成功!")},
        {0, QStringLiteral("失败!")},
        {2, QStringLiteral("服务器返回:重复登录，如在同一TCP/IP连接中连续两次以上请求登录")},
        {3, QStringLiteral("服务器返回:连接过多，指单个节点要求同时建立的连接数过多")},
        {4, QStringLiteral("服务器返回:参数格式错，指命令中参数值与参数类型不符或与协议规定的范围不符")},
        {7, QStringLiteral("服务器返回:消息ID错")},
        {8, QStringLiteral("服务器返回:信息长度错")},
        {9, QStringLiteral("服务器返回:指令操作失败")},
        {10, QStringLiteral("服务器返回:客户端注册失败")},
        {11, QStringLiteral("服务器返回:企业信息注册失败")},
        {12, QStringLiteral("服务器返回:查询余额失败")},
        {13, QStringLiteral("服务器返回:充值失败")},
        {14, QStringLiteral("服务器返回:手机转移失败")},
        {15, QStringLiteral("服务器返回:手机扩展转移失败")},
        {16, QStringLiteral("服务器返回:取消转移失败")},
        {17, QStringLiteral("服务器返回:发送信息失败")},
        {18, QStringLiteral("服务器返回:发送定时信息失败 序列号非法或者余额不足")},
        {19, QStringLiteral("服务器返回:接收短信失败")},
        {20, QStringLiteral("服务器返回:审核失败")},
        {21, QStringLiteral("服务器返回:审核失败")},
        {22, QStringLiteral("服务器返回:注销失败")},
        {23, QStringLiteral("服务器返回:注册号码不存在")},
        {24, QStringLiteral("服务器返回:注册号码未注册")},
        {25, QStringLiteral("服务器返回:注册号码密码修改失败")},
        {26, QStringLiteral("服务器返回:获取代理信息错误")},
        {27, QStringLiteral("服务器返回:查询单条短信费用错误码")},
        {100, QStringLiteral("序列号码为空或无效")},
        {101, QStringLiteral("网络故障")},
        {102, QStringLiteral("其它故障")},
        {103, QStringLiteral("注册企业基本信息失败，当软件注册号码注册成功,但整体还是失败，要重新注册")},
        {104, QStringLiteral("注册信息填写不完整")},
        {105, QStringLiteral("参数指针为空")},
        {106, QStringLiteral("卡号或密码为空或无效")},
        {107, QStringLiteral("手机号码为空或分割无效")},
        {108, QStringLiteral("手机号码分割符号不正确")},
        {109, QStringLiteral("部分手机号码不正确，已删除，其余手机号码被发送")},
        {110, QStringLiteral("短信内容为空或超长（70个汉字）")},
        {111, QStringLiteral("附加号码过长（8位）")},
        {112, QStringLiteral("定时时间为空或格式不正确")},
        {113, QStringLiteral("定时时间为空或格式不正确")},
        {114, QStringLiteral("得到标识错误")},
        {122, QStringLiteral("接口调用异常")},
        {125, QStringLiteral("初始化通讯SOCKET失败")},
        {126, QStringLiteral("获取响应值失败")},
        {201, QStringLiteral("计费失败，请充值")},
        {999, QStringLiteral("函数调用频率过快")},
        {-1, QStringLiteral("加载 EUCPComm.DLL 动态库失败")},
    };
    const auto it = texts.constFind(code);
    // An unknown code is shown with its number appended, so every code gets some text.
    return it != texts.constEnd() ? *it : QStringLiteral("其它错误值: ") + QString::number(code);
}

}  // namespace sms
