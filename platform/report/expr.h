// Memo expressions: the [...] parts of a memo's text. Data only: field references,
// numbers, 'text', + - * / and brackets, Sum(expr[, band]), CurrToBigNum(expr) and
// the variables Page#, TotalPages and Date. Nothing in here reaches files,
// processes or the program.
#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace report {

struct Node {
    enum Kind { Number, Text, Field, Neg, Add, Sub, Mul, Div, Sum, BigNum, PageNo, TotalPages, Date };
    Kind kind = Number;
    double number = 0;
    QString text;       // Text: the literal; Field: "alias.field" for messages
    int source = -1;    // Field: the engine's dataset slot
    int column = -1;    // Field
    int band = -1;      // Sum: the engine's band index, -1 for the default
    std::unique_ptr<Node> a, b;
    bool isText() const;  // statically text (a field is neither: it reads as it is)
};

// What an expression needs from the report while it is compiled and evaluated.
class ExprContext {
public:
    virtual ~ExprContext() = default;
    // Compile time.
    virtual bool resolveField(const QString& alias, const QString& field, int* source, int* column,
                              QString* error) = 0;
    virtual bool resolveBand(const QString& name, int* band, QString* error) = 0;
    // Run time.
    virtual QString fieldText(int source, int column) = 0;
    virtual double fieldNumber(int source, int column) = 0;
    virtual double sum(const Node& arg, int band) = 0;
    virtual int pageNo() = 0;
    virtual int totalPages() = 0;
};

using NodePtr = std::unique_ptr<Node>;

// One expression (without the outer brackets). Throws nothing; null and *error on
// failure, *unknownName when it failed on a bare word that names nothing.
NodePtr parseExpression(const QString& text, ExprContext& ctx, QString* error, bool* unknownName = nullptr);

double evalNumber(const Node& n, ExprContext& ctx);
QString evalText(const Node& n, ExprContext& ctx);

// A memo text split into literal pieces and expressions.
struct MemoScript {
    struct Part {
        QString literal;
        NodePtr expr;  // null for a literal piece
    };
    std::vector<Part> parts;
    bool constant() const { return parts.size() <= 1 && (parts.empty() || !parts[0].expr); }
};

// "[" starts an expression up to its matching "]" (brackets nest, quotes hide
// them); an unmatched "[" is plain text, and so is a bracketed word that names
// nothing, as in "[甲]公司".
bool compileMemo(const QString& text, ExprContext& ctx, MemoScript* out, QString* error);

// Runs a compiled memo. displayFormat (Format() syntax, e.g. "0.00") applies to
// expressions that give a number.
QString runMemo(const MemoScript& m, ExprContext& ctx, const QString& displayFormat = {});

// An amount in Chinese capital money: 壹拾元伍角, 壹拾万元零壹分, 零元整, 负…
QString currToBigNum(double amount);

}  // namespace report
