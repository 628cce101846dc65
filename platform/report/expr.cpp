/*
 * Parses report expressions into trees of Node by recursive descent, evaluates those trees as
 * numbers or as text against an ExprContext, splits memo text into literal runs and bracketed
 * expressions, and writes amounts in Chinese capital-figure currency words. Field and band names
 * are resolved through the context while parsing, so a finished tree already holds source, column
 * and band indices. evalNumber and evalText call each other: text-valued nodes reach a number
 * through toNumber, and number-valued nodes reach text through jet::floatText. compileMemo feeds
 * each bracketed span to parseExpression, and runMemo later evaluates the stored parts.
 */
#include "platform/report/expr.h"

#include "platform/jet/jet.h"

#include <QDate>

#include <cmath>

namespace report {

// Literals, CurrToBigNum and Date yield text, and an Add is text when either side is, so 'No.' + 5
// concatenates rather than adds. Every other kind, Field included, counts as a number here.
bool Node::isText() const
{
    switch (kind) {
    case Text:
    case BigNum:
    case Date:
        return true;
    case Add:
        return a->isText() || b->isText();
    default:
        return false;
    }
}

namespace {

// '#' counts as an identifier character so that Page# is read as one name.
bool identChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#');
}

class Parser {
public:
    // Only a reference to the source string is kept, so the string must outlive the parser.
    Parser(const QString& s, ExprContext& ctx) : s_(s), ctx_(ctx) {}

    bool unknownName() const { return unknownName_; }

    // One additive expression has to consume the whole input, so trailing characters become an
    // error. Any recorded error makes the result null even when a tree was built, and the message
    // quotes the source text with the first cause.
    NodePtr parse(QString* error)
    {
        NodePtr n = additive();
        skip();
        if (n && pos_ < s_.size())
            fail(QStringLiteral("多余的字符“%1”").arg(s_.mid(pos_)));
        if (!error_.isEmpty()) {
            if (error)
                *error = QStringLiteral("表达式 [%1] 有错：%2").arg(s_, error_);
            return nullptr;
        }
        return n;
    }

private:
    void skip()
    {
        while (pos_ < s_.size() && s_[pos_].isSpace())
            ++pos_;
    }
    // Whitespace is skipped first, so tokens may be spaced. On a miss, pos_ is left just after the
    // spaces.
    bool eat(QChar c)
    {
        skip();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // Only the first failure is kept, so the nulls returned while unwinding do not overwrite the
    // specific cause.
    NodePtr fail(const QString& why)
    {
        if (error_.isEmpty())
            error_ = why;
        return nullptr;
    }
    static NodePtr make(Node::Kind k, NodePtr a = nullptr, NodePtr b = nullptr)
    {
        auto n = std::make_unique<Node>();
        n->kind = k;
        n->a = std::move(a);
        n->b = std::move(b);
        return n;
    }

    // Builds the tree left-associatively: "10-3-2" becomes Sub(Sub(10,3),2), which is 5. Because
    // each operand comes from multiplicative, '*' and '/' bind tighter.
    NodePtr additive()
    {
        NodePtr left = multiplicative();
        while (left) {
            Node::Kind k;
            if (eat(QLatin1Char('+'))) k = Node::Add;
            else if (eat(QLatin1Char('-'))) k = Node::Sub;
            else break;
            NodePtr right = multiplicative();
            if (!right) return nullptr;
            left = make(k, std::move(left), std::move(right));
        }
        return left;
    }

    NodePtr multiplicative()
    {
        NodePtr left = unary();
        while (left) {
            Node::Kind k;
            if (eat(QLatin1Char('*'))) k = Node::Mul;
            else if (eat(QLatin1Char('/'))) k = Node::Div;
            else break;
            NodePtr right = unary();
            if (!right) return nullptr;
            left = make(k, std::move(left), std::move(right));
        }
        return left;
    }

    // Minus recurses, so "--2" becomes Neg(Neg(2)); a unary plus leaves no node.
    NodePtr unary()
    {
        if (eat(QLatin1Char('-'))) {
            NodePtr n = unary();
            return n ? make(Node::Neg, std::move(n)) : nullptr;
        }
        if (eat(QLatin1Char('+')))
            return unary();
        return primary();
    }

    // For example 'it''s' reads as it's. An unterminated quote records an error and returns what
    // was read.
    QString quoted(QChar q)
    {
        // pos_ is on the opening quote; a doubled quote stands for itself.
        QString out;
        ++pos_;
        while (pos_ < s_.size()) {
            if (s_[pos_] == q) {
                if (pos_ + 1 < s_.size() && s_[pos_ + 1] == q) {
                    out += q;
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                return out;
            }
            out += s_[pos_++];
        }
        fail(QStringLiteral("引号不成对"));
        return out;
    }

    QString ident()
    {
        const int start = pos_;
        while (pos_ < s_.size() && identChar(s_[pos_]))
            ++pos_;
        return s_.mid(start, pos_ - start);
    }

    NodePtr primary()
    {
        skip();
        if (pos_ >= s_.size())
            return fail(QStringLiteral("表达式不完整"));
        const QChar c = s_[pos_];
        // Both round and square brackets group, and the closer must match the opener, so "(1]"
        // fails.
        if (c == QLatin1Char('(') || c == QLatin1Char('[')) {
            ++pos_;
            NodePtr n = additive();
            if (!n) return nullptr;
            if (!eat(c == QLatin1Char('(') ? QLatin1Char(')') : QLatin1Char(']')))
                return fail(QStringLiteral("括号不成对"));
            return n;
        }
        if (c == QLatin1Char('\'')) {
            auto n = make(Node::Text);
            n->text = quoted(c);
            return error_.isEmpty() ? std::move(n) : nullptr;
        }
        if (c.isDigit() || c == QLatin1Char('.')) {
            const int start = pos_;
            while (pos_ < s_.size() && (s_[pos_].isDigit() || s_[pos_] == QLatin1Char('.')))
                ++pos_;
            bool ok = false;
            auto n = make(Node::Number);
            n->number = s_.mid(start, pos_ - start).toDouble(&ok);
            if (!ok) return fail(QStringLiteral("数字“%1”无效").arg(s_.mid(start, pos_ - start)));
            return n;
        }
        if (!identChar(c))
            return fail(QStringLiteral("无法识别的字符“%1”").arg(c));
        const QString name = ident();
        skip();
        // A name followed by a dot is alias.field. The field may be double-quoted to hold
        // characters that identChar rejects, and it is resolved immediately, so an unknown field
        // fails the parse.
        if (pos_ < s_.size() && s_[pos_] == QLatin1Char('.')) {
            ++pos_;
            skip();
            QString field;
            if (pos_ < s_.size() && s_[pos_] == QLatin1Char('"'))
                field = quoted(QLatin1Char('"'));
            else
                field = ident();
            if (!error_.isEmpty()) return nullptr;
            if (field.isEmpty()) return fail(QStringLiteral("%1 后缺少字段名").arg(name));
            auto n = make(Node::Field);
            n->text = name + QLatin1Char('.') + field;
            QString why;
            if (!ctx_.resolveField(name, field, &n->source, &n->column, &why))
                return fail(why);
            return n;
        }
        if (eat(QLatin1Char('(')))
            return call(name);
        // Keywords are matched case-insensitively. Any other bare name sets unknownName_, but only
        // when it is the first error, which lets compileMemo keep such a bracket as text.
        const QString key = name.toLower();
        if (key == QLatin1String("page#")) return make(Node::PageNo);
        if (key == QLatin1String("totalpages")) return make(Node::TotalPages);
        if (key == QLatin1String("date")) return make(Node::Date);
        if (error_.isEmpty())
            unknownName_ = true;
        return fail(QStringLiteral("未知的名称“%1”").arg(name));
    }

    // Sum takes an expression and, optionally, a band identifier resolved to a band index. Without
    // that identifier, band keeps the value make gave it.
    NodePtr call(const QString& name)
    {
        const QString key = name.toLower();
        if (key == QLatin1String("sum")) {
            NodePtr arg = additive();
            if (!arg) return nullptr;
            auto n = make(Node::Sum, std::move(arg));
            if (eat(QLatin1Char(','))) {
                skip();
                const QString band = ident();
                QString why;
                if (band.isEmpty()) return fail(QStringLiteral("Sum 的第二个参数应是栏的名称"));
                if (!ctx_.resolveBand(band, &n->band, &why)) return fail(why);
            }
            if (!eat(QLatin1Char(')'))) return fail(QStringLiteral("Sum 缺少“)”"));
            return n;
        }
        if (key == QLatin1String("currtobignum")) {
            NodePtr arg = additive();
            if (!arg) return nullptr;
            if (!eat(QLatin1Char(')'))) return fail(QStringLiteral("CurrToBigNum 缺少“)”"));
            return make(Node::BigNum, std::move(arg));
        }
        return fail(QStringLiteral("未知的函数“%1”").arg(name));
    }

    const QString& s_;
    ExprContext& ctx_;
    int pos_ = 0;
    QString error_;
    bool unknownName_ = false;
};

// Surrounding spaces are ignored, and text that does not parse counts as 0.
double toNumber(const QString& s)
{
    bool ok = false;
    const double d = s.trimmed().toDouble(&ok);
    return ok ? d : 0.0;
}

}  // namespace

// unknownName is true only when parsing failed and the first error was an unknown bare name.
NodePtr parseExpression(const QString& text, ExprContext& ctx, QString* error, bool* unknownName)
{
    Parser p(text, ctx);
    NodePtr n = p.parse(error);
    if (unknownName)
        *unknownName = !n && p.unknownName();
    return n;
}

// Text-valued nodes go through their text, so '1' + '2' gives "12", which evaluates to 12.
double evalNumber(const Node& n, ExprContext& ctx)
{
    switch (n.kind) {
    case Node::Number: return n.number;
    case Node::Field: return ctx.fieldNumber(n.source, n.column);
    case Node::Neg: return -evalNumber(*n.a, ctx);
    case Node::Add: return n.isText() ? toNumber(evalText(n, ctx)) : evalNumber(*n.a, ctx) + evalNumber(*n.b, ctx);
    case Node::Sub: return evalNumber(*n.a, ctx) - evalNumber(*n.b, ctx);
    case Node::Mul: return evalNumber(*n.a, ctx) * evalNumber(*n.b, ctx);
    case Node::Div: {
        const double d = evalNumber(*n.b, ctx);
        // Division by zero yields 0 instead of infinity or NaN.
        return d == 0 ? 0.0 : evalNumber(*n.a, ctx) / d;
    }
    case Node::Sum: return ctx.sum(*n.a, n.band);
    case Node::PageNo: return ctx.pageNo();
    case Node::TotalPages: return ctx.totalPages();
    case Node::Text:
    case Node::BigNum:
    case Node::Date: return toNumber(evalText(n, ctx));
    }
    return 0;
}

// Number-valued kinds fall through to the end and are formatted by jet::floatText.
QString evalText(const Node& n, ExprContext& ctx)
{
    switch (n.kind) {
    case Node::Text: return n.text;
    case Node::Field: return ctx.fieldText(n.source, n.column);
    case Node::BigNum: return currToBigNum(evalNumber(*n.a, ctx));
    case Node::Date: return jet::dateText(QDate::currentDate());
    case Node::Add:
        if (n.isText())
            return evalText(*n.a, ctx) + evalText(*n.b, ctx);
        break;
    default: break;
    }
    return jet::floatText(evalNumber(n, ctx));
}

// Turns a memo such as "Total [Sum(x)] yuan" into the parts literal, expression, literal, with
// adjacent literal characters merged into one part.
bool compileMemo(const QString& text, ExprContext& ctx, MemoScript* out, QString* error)
{
    out->parts.clear();
    QString literal;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        if (text[i] != QLatin1Char('[')) {
            literal += text[i++];
            continue;
        }
        // Find the matching bracket; quotes hide brackets.
        int depth = 0, j = i;
        QChar quote;
        // depth counts nested brackets, so "[[x]]" closes at the outer bracket. A quote of either
        // kind suspends counting until the same quote character appears again.
        for (; j < n; ++j) {
            const QChar c = text[j];
            if (!quote.isNull()) {
                if (c == quote) quote = QChar();
                continue;
            }
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) quote = c;
            else if (c == QLatin1Char('[')) ++depth;
            else if (c == QLatin1Char(']') && --depth == 0) break;
        }
        if (j >= n) {  // unmatched: the rest is text
            literal += text.mid(i);
            break;
        }
        bool unknown = false;
        NodePtr e = parseExpression(text.mid(i + 1, j - i - 1), ctx, error, &unknown);
        if (!e && unknown) {
            // "[甲]公司": a bracket around a word that names nothing is text.
            literal += text.mid(i, j - i + 1);
            i = j + 1;
            continue;
        }
        // Any other parse error aborts the whole memo, and *error holds the message.
        if (!e)
            return false;
        if (!literal.isEmpty()) {
            out->parts.push_back({literal, nullptr});
            literal.clear();
        }
        out->parts.push_back({QString(), std::move(e)});
        i = j + 1;
    }
    // An empty memo still gets one empty literal, so runMemo's single-literal shortcut applies.
    if (!literal.isEmpty() || out->parts.empty())
        out->parts.push_back({literal, nullptr});
    return true;
}

// displayFormat applies only to number-valued expressions. A Field is tried as a number, so "12.5"
// is formatted while "abc" is kept as it reads.
QString runMemo(const MemoScript& m, ExprContext& ctx, const QString& displayFormat)
{
    if (m.parts.size() == 1 && !m.parts[0].expr)
        return m.parts[0].literal;
    QString out;
    for (const auto& p : m.parts) {
        if (!p.expr) {
            out += p.literal;
            continue;
        }
        const Node& e = *p.expr;
        if (displayFormat.isEmpty() || e.isText()) {
            out += evalText(e, ctx);
        } else if (e.kind == Node::Field) {
            // A text field stays as it reads; a number gets the format.
            const QString t = ctx.fieldText(e.source, e.column);
            bool ok = false;
            const double d = t.toDouble(&ok);
            out += ok ? jet::jetFormat(d, displayFormat) : t;
        } else {
            out += jet::jetFormat(evalNumber(e, ctx), displayFormat);
        }
    }
    return out;
}

// Trace of 10005.30: fen is 1000530, jiao 3, fen digit 0 and yuan 10005, giving groups {5, 1}.
// Group 1 writes 壹万; group 5 is below 1000 after a higher group, so 零伍 follows. The result is
// 壹万零伍元叁角.
QString currToBigNum(double amount)
{
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString smallUnits[4] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟")};
    static const QString bigUnits[4] = {QString(), QStringLiteral("万"), QStringLiteral("亿"), QStringLiteral("万")};

    // A non-finite amount gives an empty string.
    if (!std::isfinite(amount))
        return {};
    const bool negative = amount < 0;
    // In fen, rounded as every shown figure is: a typed .005 that binary holds as
    // .00499... still rounds up.
    const double fen = std::nearbyint(jet::roundShown(std::fabs(amount), 2) * 100.0);
    // Larger amounts fall back to plain figures, which keeps total within long long and the group
    // count within the array.
    if (fen > 9.0e16)
        return jet::floatText(amount);
    long long total = static_cast<long long>(fen);
    const int fenDigit = int(total % 10);
    const int jiaoDigit = int(total / 10 % 10);
    long long yuan = total / 100;

    QString out;
    if (yuan > 0) {
        // Groups of four digits from the top: 万亿, 亿, 万, 元.
        int groups[5] = {0, 0, 0, 0, 0};
        int count = 0;
        for (long long y = yuan; y > 0; y /= 10000)
            groups[count++] = int(y % 10000);
        // zeroPending stands for skipped zeros and becomes a single 零 before the next nonzero
        // digit, so a run of zeros collapses into one.
        bool zeroPending = false;
        bool started = false;
        for (int g = count - 1; g >= 0; --g) {
            const int v = groups[g];
            if (v == 0) {
                if (started) zeroPending = true;
                continue;
            }
            // A group below 1000 after a higher group needs its zero.
            if (started && v < 1000) zeroPending = true;
            const int d[4] = {v / 1000, v / 100 % 10, v / 10 % 10, v % 10};
            bool groupStarted = false;
            for (int k = 0; k < 4; ++k) {
                if (d[k] == 0) {
                    if (groupStarted) zeroPending = true;
                    continue;
                }
                if (zeroPending && (started || groupStarted))
                    out += digits[0];
                zeroPending = false;
                out += digits[d[k]];
                out += smallUnits[3 - k];
                groupStarted = true;
            }
            out += bigUnits[g];
            // When group 2 is zero, 亿 is added after group 3's 万: 1000000000000 yuan reads 壹万亿元整.
            if (g == 3 && groups[2] == 0)
                out += QStringLiteral("亿");
            started = true;
            zeroPending = false;
        }
        out += QStringLiteral("元");
    }
    // With no jiao or fen the text ends in 整, and an amount of zero reads 零元整.
    if (jiaoDigit == 0 && fenDigit == 0) {
        out += yuan > 0 ? QStringLiteral("整") : QStringLiteral("零元整");
    } else {
        if (jiaoDigit > 0) {
            out += digits[jiaoDigit];
            out += QStringLiteral("角");
        } else if (yuan > 0) {
            out += digits[0];
        }
        if (fenDigit > 0) {
            out += digits[fenDigit];
            out += QStringLiteral("分");
        }
    }
    // 负 is added only when the rounded amount is nonzero, so -0.001 reads 零元整.
    return negative && total > 0 ? QStringLiteral("负") + out : out;
}

}  // namespace report
