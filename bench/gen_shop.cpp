// gen_shop <folder> [--products N] [--purchases N] [--sales N] [--seed N]
// Creates <folder>/dbOffice.db with the program's own schema and fills it with a
// synthetic shop. The same seed gives the same rows; dates are relative to today.
#include "db/dataconn.h"
#include "platform/os/paths.h"

#include <sqlite3.h>

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <set>
#include <string>
#include <vector>

namespace {

// xoshiro256** seeded by splitmix64: the same numbers with every compiler and
// library, unlike the <random> distributions.
class Rng {
public:
    // Each of the four state words is one splitmix64 step: the seed advances by a fixed constant
    // and is mixed by shifts and multiplies, so any seed, including nearby ones such as 1 and 2,
    // fills the whole state.
    explicit Rng(uint64_t seed)
    {
        for (uint64_t& x : s_) {
            seed += 0x9e3779b97f4a7c15ULL;
            uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
            x = z ^ (z >> 31);
        }
    }
    // The result is taken from s_[1] before the state is updated, so the order of these statements
    // must be kept.
    uint64_t next()
    {
        const uint64_t result = rotl(s_[1] * 5, 7) * 9;
        const uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = rotl(s_[3], 45);
        return result;
    }
    // 0 .. n-1
    size_t below(size_t n) { return size_t((unsigned __int128)next() * n >> 64); }
    // Inclusive on both ends: range(1, 3) calls below(3) and returns 1, 2 or 3; hi must not be
    // below lo.
    int range(int lo, int hi) { return lo + int(below(size_t(hi - lo + 1))); }
    // Keeps the top 53 bits and scales them by 2^-53, giving a double in [0, 1) that never reaches
    // 1; chance(1.0) is therefore always true and chance(0.0) never.
    double unit() { return double(next() >> 11) * 0x1.0p-53; }
    bool chance(double p) { return unit() < p; }
    template <class T>
    const T& pick(const std::vector<T>& v) { return v[below(v.size())]; }

private:
    // k must be between 1 and 63; the callers use 7 and 45.
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    // The whole generator state, filled by the constructor and changed by each next().
    uint64_t s_[4];
};

// Draws an index with probability proportional to its weight.
class Weighted {
public:
    Weighted() = default;
    // Stores running sums: weights {2, 6, 8} become {2, 8, 16}.
    explicit Weighted(const std::vector<double>& w)
    {
        cum_.reserve(w.size());
        double s = 0;
        for (double x : w) cum_.push_back(s += x);
    }
    // Scales a uniform draw to the total and returns the first running sum above it: with {2, 8,
    // 16}, x = 5 lands on index 1 and x = 15.9 on index 2. An index with zero weight is never
    // returned, because its sum equals the one before. Must not be called while empty.
    size_t draw(Rng& r) const
    {
        const double x = r.unit() * cum_.back();
        return size_t(std::upper_bound(cum_.begin(), cum_.end(), x) - cum_.begin());
    }
    bool empty() const { return cum_.empty(); }

private:
    std::vector<double> cum_;
};

using Strings = std::vector<std::string>;

// One product class: its weight sets how often makeProducts draws it, costLo..costHi bound the
// unit cost, and supplierWord ends the name of each supplier made for it.
struct ClassDef {
    const char* name;
    double weight;  // share of the product range
    double costLo, costHi;
    Strings items;     // "noun|spec|spec..."
    Strings flavours;  // words put between brand and noun
    Strings packs;     // purchase pack sizes
    const char* supplierWord;
};

// Built once on first call and shared. Positions in it act as class numbers in makeParties and
// makeProducts, so reordering entries changes which supplier serves which class.
const std::vector<ClassDef>& classes()
{
    static const std::vector<ClassDef> v = {
        {"饮料", 1.4, 1.5, 9,
         {"橙汁|500ml|1.25L|2L", "可乐|330ml|500ml|2L|330ml×6", "绿茶|500ml|1L", "红茶|500ml|1L", "矿泉水|550ml|1.5L|4L",
          "苏打水|350ml|500ml", "酸梅汤|500ml|1.5L", "椰汁|245ml|1.25L", "奶茶|80g|350ml", "咖啡|268ml|15g×20",
          "柠檬茶|500ml|250ml×24", "凉茶|310ml|310ml×24", "果粒橙|450ml|1.8L"},
         {"", "", "冰爽", "低糖", "无糖", "鲜榨", "经典", "蜂蜜", "柠檬味", "桃味"}, {"12", "15", "24"}, "饮品"},
        {"零食", 1.5, 2, 35,
         {"薯片|40g|70g|104g", "饼干|100g|200g|散装", "瓜子|150g|260g|散装", "花生|200g|350g|散装", "牛肉干|50g|100g|250g",
          "果冻|200g|散装", "巧克力|43g|100g|礼盒装", "糖果|150g|散装|礼盒装", "海苔|4.5g×12|15g", "辣条|65g|106g",
          "蛋卷|120g|散装", "坚果|25g×30|500g|礼盒装", "锅巴|60g|120g", "豆干|100g|散装", "威化|80g|200g"},
         {"", "原味", "香辣", "麻辣", "五香", "番茄味", "草莓味", "奶油", "海盐", "黑糖", "芝士"}, {"10", "20", "30"}, "食品"},
        {"日用品", 1.2, 2, 45,
         {"洗衣粉|508g|1.6kg|3kg", "洗洁精|500g|1.29kg", "牙膏|90g|180g", "牙刷|单支|3支装", "毛巾|单条|3条装",
          "纸巾|100抽|130抽×3", "洗发水|400ml|750ml", "沐浴露|400ml|720ml", "香皂|115g|115g×3", "垃圾袋|50只|100只",
          "拖把|单个", "衣架|10只装|20只装", "洗衣液|1kg|2kg|3kg", "卷纸|10卷|12卷"},
         {"", "", "清香", "柔顺", "加厚", "薄荷", "竹炭", "家庭装"}, {"6", "10", "12", "20"}, "日化"},
        {"文具", 0.9, 0.5, 60,
         {"中性笔|0.5mm|0.38mm|12支装", "铅笔|HB|2B|10支装", "笔记本|A5|B5|5本装", "橡皮|单块|4块装", "直尺|15cm|30cm",
          "文件夹|A4|10个装", "胶带|18mm|48mm", "订书机|单个", "便利贴|76×76mm|100张", "修正带|5m|6m",
          "计算器|单个", "剪刀|单把", "圆珠笔|0.7mm|10支装", "作业本|16K|32K|10本装"},
         {"", "", "学生", "办公", "彩色", "加厚", "考试专用", "卡通"}, {"10", "12", "24", "50"}, "文具"},
        {"电器", 0.5, 25, 450,
         {"电水壶|1.5L|1.7L|1.8L", "电风扇|16寸|落地式|台式", "吹风机|1200W|1800W|2100W", "电饭煲|3L|4L|5L", "台灯|LED|护眼",
          "插线板|3米|5孔|8孔", "电熨斗|蒸汽|1200W", "榨汁机|便携|1.5L", "电磁炉|2100W|2200W", "微波炉|20L|23L",
          "剃须刀|充电式|三刀头", "充电宝|10000mAh|20000mAh", "暖风机|2000W|小型"},
         {"", "", "智能", "家用", "迷你", "静音", "不锈钢", "节能", "便携"}, {"2", "4", "6"}, "电器"},
        {"粮油", 0.6, 4, 120,
         {"大米|5kg|10kg|25kg|散装", "面粉|1kg|2.5kg|5kg", "食用油|1.8L|5L", "挂面|500g|1kg|2kg", "小米|1kg|散装",
          "绿豆|500g|散装", "花生油|900ml|5L", "玉米油|1.8L|5L", "糯米|1kg|散装", "菜籽油|5L", "黄豆|1kg|散装"},
         {"", "东北", "五常", "精制", "有机", "压榨", "特级", "高筋"}, {"4", "6", "10"}, "粮油"},
        {"调味品", 0.8, 1.5, 30,
         {"酱油|500ml|800ml|1.9L", "香醋|420ml|500ml", "食盐|350g|400g", "白糖|400g|1kg", "味精|100g|200g",
          "鸡精|200g|454g", "料酒|500ml|1.75L", "蚝油|260g|700g", "辣椒酱|210g|280g", "花椒|50g|100g",
          "豆瓣酱|300g|500g", "老抽|500ml", "生抽|500ml|1.28L"},
         {"", "", "特级", "金标", "零添加", "陈酿", "古法", "鲜味"}, {"6", "12", "20"}, "调味"},
        {"酒水", 0.6, 3, 380,
         {"啤酒|330ml|500ml|330ml×6|500ml×12", "白酒|100ml|475ml|500ml", "红酒|750ml|187ml", "黄酒|500ml|2.5L",
          "米酒|350g|900g", "果酒|330ml|750ml", "梅酒|300ml|720ml"},
         {"", "纯生", "精酿", "陈酿", "窖藏", "干红", "清爽", "老字号"}, {"6", "12"}, "酒业"},
        {"乳制品", 0.6, 2.5, 180,
         {"纯牛奶|250ml×12|250ml×24|1L", "酸奶|200g|100g×8|1kg", "奶粉|400g|900g", "豆奶|250ml×16|300ml",
          "乳酸菌|100ml×5|340ml", "奶酪|50g|200g", "早餐奶|250ml×12"},
         {"", "全脂", "低脂", "高钙", "原味", "草莓味", "儿童"}, {"6", "10", "12"}, "乳业"},
        {"个人护理", 0.6, 3, 90,
         {"洗面奶|100g|150g", "面霜|50g|50ml", "护手霜|30g|75ml", "防晒霜|40ml|60ml", "口罩|10片装|50片装",
          "卫生巾|10片装|日用|夜用", "润唇膏|3.5g|单支", "爽肤水|150ml|200ml", "湿巾|10片装|80抽"},
         {"", "", "保湿", "控油", "清爽", "滋润", "敏感肌", "男士"}, {"6", "12", "24"}, "日化"},
        {"厨房用品", 0.5, 1.5, 85,
         {"保鲜膜|30米|100米", "菜刀|单把|切片刀", "砧板|小号|大号", "锅铲|单个", "饭碗|4.5寸|10只装", "筷子|10双装|20双装",
          "保鲜盒|3件套|4件套", "汤锅|20cm|24cm", "炒锅|30cm|32cm", "漏勺|单个"},
         {"", "", "不锈钢", "加厚", "家用", "竹制", "耐高温"}, {"4", "6", "10"}, "百货"},
        {"冷冻食品", 0.5, 4, 60,
         {"水饺|450g|1kg", "汤圆|320g|500g", "速冻包子|400g|6只装", "鸡翅|500g|1kg", "冰淇淋|80g|6支装",
          "雪糕|70g|10支装", "鱼丸|250g|500g", "春卷|300g|10只装"},
         {"", "猪肉白菜", "三鲜", "黑芝麻", "香草", "巧克力", "手工"}, {"10", "20"}, "食品"},
    };
    return v;
}

// Cuts at every separator and keeps empty pieces: "a|b|c" gives three strings, "a" gives one, "a|"
// gives "a" and an empty string.
Strings split(const std::string& s, char sep)
{
    Strings out;
    size_t from = 0;
    for (size_t at; (at = s.find(sep, from)) != std::string::npos; from = at + 1) out.push_back(s.substr(from, at - from));
    out.push_back(s.substr(from));
    return out;
}

// Syllable pool for brand(), which joins two different ones.
const Strings kBrandSyllables = {"康", "乐", "华", "美", "佳", "福", "金", "源", "宝", "达", "新", "鑫", "盛", "德", "丰",
                                 "和", "顺", "利", "安", "泰", "恒", "信", "天", "龙", "凤", "春", "雅", "力", "星", "光",
                                 "益", "嘉", "旺", "隆", "百", "万", "好", "家", "一", "品", "香", "露", "洁", "蓝", "绿"};
const Strings kSurnames = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐", "孙", "马", "朱", "胡",
                           "郭", "何", "高", "林", "罗", "郑", "梁", "谢", "宋", "唐", "许", "韩", "冯", "邓", "曹"};
const Strings kGiven = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "娟", "涛",
                        "明", "超", "秀英", "霞", "平", "刚", "桂英", "建华", "志强", "晓东", "海燕", "玉兰", "国庆"};
const Strings kPlaces = {"城东", "城西", "城南", "城北", "新村", "河西", "南门", "北街", "中山路", "人民路", "解放路",
                         "东风", "红旗", "幸福里", "建设路", "文化街", "滨江", "桥头", "老街", "车站"};
const Strings kShopKinds = {"便利店", "超市", "小卖部", "商店", "餐馆", "饭店", "茶楼", "网吧", "宾馆", "食堂",
                            "幼儿园", "五金店", "烟酒店", "水果店", "批发部"};
const Strings kCities = {"杭州市", "宁波市", "温州市", "金华市", "绍兴市", "嘉兴市", "湖州市", "台州市"};
const Strings kDistricts = {"上城区", "西湖区", "滨江区", "江北区", "鹿城区", "婺城区", "越城区", "南湖区"};

// cost is the purchase price and price the sale price; pack is the purchase multiple and supplier
// an index into suppliers_.
struct Product {
    std::string cls, name, spec, code;
    double cost = 0, price = 0;
    int pack = 1;
    bool loose = false;  // 散装: sold by weight
    int firstDay = 0;    // on sale from this day on
    int supplier = 0;
};

// One row of KhGHS; type "1" marks a customer and "2" a supplier.
struct Party {
    std::string code, tel, email, qq, contact, company, addr, mobile, type;
};

struct Employee {
    const char* id;
    const char* name;
    bool manager;
};

// The first two entries are the managers: writeIncomeExpense picks its handler with below(2), so
// they must stay at the front.
const Employee kEmployees[] = {
    {"wangjianhua", "王建华", true}, {"liping", "李萍", true},     {"zhangwei", "张伟", false},
    {"chenjing", "陈静", false},     {"liuyang", "刘洋", false},   {"zhaomin", "赵敏", false},
    {"zhoutao", "周涛", false},      {"sunli", "孙丽", false},
};

// Divides by the inverse of a fractional step so that 2.4 comes out as 2.4.
double roundTo(double x, double step)
{
    // For steps below 1 the inverse is rounded first, so 0.1 becomes exactly 10: 2.43 gives
    // round(24.3) = 24, then 24 / 10 = 2.4.
    if (step < 1) {
        const double inv = std::round(1.0 / step);
        return std::round(x * inv) / inv;
    }
    // Whole steps: roundTo(3456, 100) is round(34.56) × 100 = 3500.
    return std::round(x / step) * step;
}

// Rounds to cents: 44.444 becomes 44.44.
double money(double x)
{
    return std::round(x * 100.0) / 100.0;
}

// Coarser steps for dearer goods: 3.67 becomes 3.7, 23.3 becomes 23.5, 123.4 becomes 123; below 10
// the result is at least 0.1, so a tiny cost never rounds to zero.
double priceRound(double x)
{
    if (x < 10) return std::max(0.1, roundTo(x, 0.1));
    if (x < 100) return roundTo(x, 0.5);
    return roundTo(x, 1.0);
}

// n decimal digits, leading zeros allowed.
std::string digits(Rng& r, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += char('0' + r.below(10));
    return s;
}

std::string personName(Rng& r)
{
    return r.pick(kSurnames) + r.pick(kGiven);
}

// A two-digit head plus nine digits gives eleven digits.
std::string mobile(Rng& r)
{
    static const char* const heads[] = {"13", "15", "18", "17", "19"};
    return heads[r.below(5)] + digits(r, 9);
}

// City, district and place are drawn independently, then a house number from 1 to 399.
std::string address(Rng& r)
{
    return r.pick(kCities) + r.pick(kDistricts) + r.pick(kPlaces) + std::to_string(r.range(1, 399)) + "号";
}

// A prepared insert with 1-based binds; text is copied by SQLite.
class Insert {
public:
    // A statement that fails to prepare throws here, before any row is written.
    Insert(sqlite3* db, const char* sql) : db_(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) fail();
    }
    ~Insert() { sqlite3_finalize(st_); }
    // Each bind takes the next parameter index, so the calls must follow the order of the ? marks
    // in the SQL.
    Insert& text(const std::string& s)
    {
        sqlite3_bind_text(st_, ++i_, s.data(), int(s.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Insert& real(double v)
    {
        sqlite3_bind_double(st_, ++i_, v);
        return *this;
    }
    Insert& integer(int64_t v)
    {
        sqlite3_bind_int64(st_, ++i_, v);
        return *this;
    }
    Insert& null()
    {
        sqlite3_bind_null(st_, ++i_);
        return *this;
    }
    // Steps once and throws on anything but SQLITE_DONE, then resets and starts the parameter
    // index over; every row must rebind all parameters.
    void run()
    {
        if (sqlite3_step(st_) != SQLITE_DONE) fail();
        sqlite3_reset(st_);
        i_ = 0;
    }

private:
    [[noreturn]] void fail() { throw std::runtime_error(sqlite3_errmsg(db_)); }
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
    // Index of the last bound parameter; 0 means none bound yet.
    int i_ = 0;
};

// Seconds since the first day -> 'yyyy-MM-dd': the entry panels store dates
// without a time of day, so the synthetic rows do too.
class Clock {
public:
    explicit Clock(QDate first) : first_(first) {}
    // Day number is t / 86400, so t = 90000 is day 1, the day after first_. Only the last day is
    // cached, so sorted input formats each day once.
    std::string text(int64_t t) const
    {
        const int day = int(t / 86400);
        if (day != cachedDay_) {
            cachedDay_ = day;
            cachedDate_ = first_.addDays(day).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
        }
        return cachedDate_;
    }

private:
    QDate first_;
    // Starts at -1 so the first call always formats.
    mutable int cachedDay_ = -1;
    mutable std::string cachedDate_;
};

// Row counts of the generated tables; seed feeds Rng.
struct Options {
    QString folder;
    long long products = 5000, purchases = 200000, sales = 1000000, seed = 1;
};

// Exit code 2 for bad arguments, against 1 for failures during the run in main.
int usage()
{
    std::fprintf(stderr,
                 "usage: gen_shop <folder> [--products 5000] [--purchases 200000] [--sales 1000000] [--seed 1]\n");
    return 2;
}

// Each numeric option consumes the next argument, which must parse as a non-negative integer; the
// first bare argument is the folder, and a second one or an unknown "--" option fails.
bool parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        long long* target = nullptr;
        if (a == QLatin1String("--products")) target = &o.products;
        else if (a == QLatin1String("--purchases")) target = &o.purchases;
        else if (a == QLatin1String("--sales")) target = &o.sales;
        else if (a == QLatin1String("--seed")) target = &o.seed;
        if (target) {
            if (++i >= argc) return false;
            bool ok = false;
            *target = QString::fromLocal8Bit(argv[i]).toLongLong(&ok);
            if (!ok || *target < 0) return false;
        } else if (a.startsWith(QLatin1String("--")) || !o.folder.isEmpty()) {
            return false;
        } else {
            o.folder = a;
        }
    }
    // products must be positive while purchases and sales may be 0; both of these are capped at
    // 100000000.
    return !o.folder.isEmpty() && o.products > 0 && o.sales <= 100000000 && o.purchases <= 100000000;
}

// Generates and writes the whole shop; every draw comes from the one rng_, so the order of the
// steps fixes which numbers each table gets.
class Shop {
public:
    // clock_ and makeCalendar both count days from firstDay(), so moments and date strings share
    // one day 0.
    Shop(const Options& o, sqlite3* db) : o_(o), db_(db), rng_(uint64_t(o.seed)), clock_(firstDay()) {}

    // makeCalendar sets days_ and the day weights used by moments and makeProducts; makeParties
    // must run before makeProducts, which assigns products to suppliers; the writers need all
    // three. Any reordering also changes every row for a given seed.
    void build()
    {
        makeCalendar();
        makeParties();
        makeProducts();
        writeParties();
        writeEmployees();
        writePurchases();
        writeSales();
        writeIncomeExpense();
        writeRepayments();
    }

    // Only reads counters and lists, so main calls it after the database is closed.
    void report() const
    {
        std::printf("  %zu products in %zu classes\n", products_.size(), classes().size());
        std::printf("  KhGHS: %zu customers, %zu suppliers\n", customers_.size(), suppliers_.size());
        std::printf("  userinfo: %zu employees\n", std::size(kEmployees));
        std::printf("  ypRk: %lld rows (%lld returns, %lld with debt)\n", rkRows_, rkReturns_, rkDebt_);
        std::printf("  ypck: %lld rows (%lld returns, %lld with debt)\n", ckRows_, ckReturns_, ckDebt_);
        std::printf("  zjsz: %lld rows, hkjl: %lld rows\n", zjRows_, hkRows_);
        std::printf("  dates %s .. %s\n", qPrintable(firstDay().toString(Qt::ISODate)),
                    qPrintable(firstDay().addDays(days_ - 1).toString(Qt::ISODate)));
    }

private:
    // Day 0 of every moment: five years before the run date.
    static QDate firstDay()
    {
        const QDate today = QDate::currentDate();
        return today.addYears(-5);
    }

    // Two different syllables.
    std::string brand()
    {
        // Loops until the second syllable differs from the first; with 45 syllables a repeat is
        // rare.
        const std::string first = rng_.pick(kBrandSyllables);
        for (;;) {
            const std::string second = rng_.pick(kBrandSyllables);
            if (second != first) return first + second;
        }
    }

    // Day weights: the shop grows, weekends and the new-year months sell more.
    void makeCalendar()
    {
        // days_ counts from day 0 up to yesterday, about 1826 for five years.
        const QDate first = firstDay();
        days_ = int(first.daysTo(QDate::currentDate()));  // up to yesterday
        std::vector<double> w(static_cast<size_t>(days_));
        for (int d = 0; d < days_; ++d) {
            const QDate date = first.addDays(d);
            // Linear growth: 1.0 on day 0, rising towards 2.2 on the last day.
            double x = 1.0 + 1.2 * d / days_;
            const int dow = date.dayOfWeek();
            // Saturday and Sunday (6 and 7) get 1.35, Monday 0.9.
            x *= dow >= 6 ? 1.35 : dow == 1 ? 0.9 : 1.0;
            const int m = date.month();
            x *= (m == 1 || m == 2) ? 1.25 : m == 12 ? 1.1 : (m == 7 || m == 8) ? 0.92 : 1.0;
            // Noise of ±25%; a Saturday in January halfway through gets 1.6 × 1.35 × 1.25 = 2.7
            // before it.
            x *= 0.75 + 0.5 * rng_.unit();
            w[size_t(d)] = x;
        }
        dayWeights_ = Weighted(w);
    }

    // Sorted moments: `n` draws of a day and a second within opening hours.
    std::vector<int64_t> moments(size_t n, const std::vector<double>& hourWeights)
    {
        // Hour index 0 maps to 7:00, so the length of the weight list sets the closing hour.
        const Weighted hours(hourWeights);
        std::vector<int64_t> t(n);
        for (int64_t& x : t) {
            const int64_t day = int64_t(dayWeights_.draw(rng_));
            const int64_t hour = 7 + int64_t(hours.draw(rng_));
            // Seconds since firstDay(): day 3 at 9:15:00 is 3 × 86400 + 9 × 3600 + 900 = 292500.
            x = day * 86400 + hour * 3600 + int64_t(rng_.below(3600));
        }
        // Sorted so tickets come out in time order and Clock::text reuses its cached day.
        std::sort(t.begin(), t.end());
        return t;
    }

    void makeParties()
    {
        // Shared by customers and suppliers, so every KhGHS code is unique.
        std::set<std::string> used;
        // Calls make until it yields a code not yet in used.
        auto unique = [&](auto make) {
            for (;;) {
                std::string s = make();
                if (used.insert(s).second) return s;
            }
        };
        auto fill = [&](Party& p, const char* type) {
            p.type = type;
            p.contact = personName(rng_);
            p.mobile = mobile(rng_);
            p.tel = rng_.chance(0.6) ? "0571-8" + digits(rng_, 7) : "";
            p.qq = rng_.chance(0.4) ? std::to_string(rng_.range(10000000, 999999999)) : "";
            // An email only comes with a QQ number, so about 0.4 × 0.5 = 20% of parties have one.
            p.email = !p.qq.empty() && rng_.chance(0.5) ? p.qq + "@qq.com" : "";
            p.addr = address(rng_);
        };
        // Walk-in sales are booked on this customer.
        Party walkIn;
        // Reserved before any draw so no generated code can equal it; it gets no contact details.
        walkIn.code = "散客";
        walkIn.type = "1";
        used.insert(walkIn.code);
        customers_.push_back(walkIn);
        // 299 more make 300 customers, with the walk-in at index 0.
        for (int i = 0; i < 299; ++i) {
            Party p;
            fill(p, "1");
            p.code = unique([&] {
                switch (rng_.below(3)) {
                case 0: return rng_.pick(kSurnames) + "记" + rng_.pick(kShopKinds);
                case 1: return rng_.pick(kPlaces) + rng_.pick(kShopKinds);
                default: {
                    static const Strings titles = {"先生", "女士", "老板", "师傅", "阿姨"};
                    return rng_.pick(kSurnames) + rng_.pick(titles) + (rng_.chance(0.3) ? rng_.pick(kPlaces) : "");
                }
                }
            });
            // Codes that name a shop double as the company name.
            if (p.code.find("店") != std::string::npos || p.code.find("部") != std::string::npos)
                p.company = p.code;
            customers_.push_back(p);
        }
        // 50 suppliers; supplier i takes the supplierWord of class i % 12.
        for (int i = 0; i < 50; ++i) {
            Party p;
            fill(p, "2");
            const ClassDef& c = classes()[size_t(i) % classes().size()];
            p.code = unique([&] {
                return brand() + c.supplierWord +
                       (rng_.chance(0.3) ? "批发" : "");
            });
            p.company = rng_.pick(kCities) + p.code + "有限公司";
            suppliers_.push_back(p);
        }
        std::vector<double> cw(customers_.size());
        // 0.6 × 300 = 180 outweighs the others together (8 for the first, falling to about 0.15
        // for the last, roughly 125 in sum), so the walk-in gets close to 60% of the draws.
        cw[0] = 0.6 * double(customers_.size());  // most sales are walk-in
        for (size_t i = 1; i < cw.size(); ++i) cw[i] = 1.0 / std::pow(double(i), 0.7) * 8.0;
        customerWeights_ = Weighted(cw);
    }

    void makeProducts()
    {
        std::vector<double> classWeight;
        for (const ClassDef& c : classes()) classWeight.push_back(c.weight);
        const Weighted pickClass(classWeight);
        // Supplier i serves class i % n.
        std::vector<std::vector<int>> classSuppliers(classes().size());
        for (size_t s = 0; s < suppliers_.size(); ++s) {
            classSuppliers[s % classes().size()].push_back(int(s));
        }
        std::set<std::string> seen;
        for (long long i = 0; i < o_.products; ++i) {
            const size_t ci = pickClass.draw(rng_);
            const ClassDef& c = classes()[ci];
            Product p;
            p.cls = c.name;
            // Retries on a repeated name and spec, but after 21 attempts keeps the duplicate
            // rather than loop on.
            for (int attempt = 0;; ++attempt) {
                const Strings item = split(rng_.pick(c.items), '|');
                p.name = brand() + rng_.pick(c.flavours) + item[0];
                // Skips the noun at item[0]; every item lists at least one spec after it.
                p.spec = item[1 + rng_.below(item.size() - 1)];
                if (seen.insert(p.name + "|" + p.spec).second || attempt > 20) break;
            }
            char code[32];
            // Codes follow creation order: the first product is P000001.
            std::snprintf(code, sizeof code, "P%06lld", i + 1);
            p.code = code;
            p.loose = p.spec == "散装";
            // Log-uniform between costLo and costHi: for drinks (1.5 to 9) a draw of 0.5 gives 1.5
            // × √6 ≈ 3.67, rounded to 3.7.
            p.cost = priceRound(c.costLo * std::pow(c.costHi / c.costLo, rng_.unit()));
            // Markup of 15% to 60%: cost 3.7 gives 4.26 to 5.92 before rounding.
            p.price = priceRound(p.cost * (1.15 + 0.45 * rng_.unit()));
            // Rounding can undo a small markup, e.g. 0.1 × 1.2 rounds back to 0.1; such a price
            // becomes cost + 0.5, here 0.6.
            if (p.price <= p.cost) p.price = priceRound(p.cost + 0.5);
            p.pack = std::stoi(rng_.pick(c.packs));
            // 70% are on sale from day 0, the rest from a day within the first 90% of the range.
            p.firstDay = rng_.chance(0.7) ? 0 : int(rng_.below(size_t(days_) * 9 / 10));
            p.supplier = rng_.pick(classSuppliers[ci]);
            products_.push_back(std::move(p));
        }
        // A few products sell a lot, most a little.
        std::vector<size_t> rank(products_.size());
        for (size_t i = 0; i < rank.size(); ++i) rank[i] = i;
        // Fisher–Yates shuffle gives each product a random popularity rank.
        for (size_t i = rank.size(); i > 1; --i) std::swap(rank[i - 1], rank[rng_.below(i)]);
        popularity_.resize(products_.size());
        // Rank 0 weighs 8^-0.9 ≈ 0.154 and rank 4999 about 0.0005, so top sellers are drawn about
        // 300 times as often as the last.
        for (size_t i = 0; i < rank.size(); ++i) popularity_[rank[i]] = 1.0 / std::pow(double(i) + 8.0, 0.9);
        productWeights_ = Weighted(popularity_);
        // Each supplier's products keep their global popularity, so purchase lines follow the same
        // skew as sales.
        std::vector<std::vector<double>> perSupplier(suppliers_.size());
        supplierProducts_.assign(suppliers_.size(), {});
        for (size_t i = 0; i < products_.size(); ++i) {
            const size_t s = size_t(products_[i].supplier);
            supplierProducts_[s].push_back(int(i));
            perSupplier[s].push_back(popularity_[i]);
        }
        // A supplier without products gets an empty Weighted; it is never drawn, because a
        // purchase ticket's supplier is always that of a product it supplies.
        for (const auto& w : perSupplier) supplierWeights_.push_back(w.empty() ? Weighted() : Weighted(w));
    }

    // A product on sale on that day (new products appear later).
    const Product& productOn(int day, size_t& index)
    {
        // Redraws while the product starts after the day; after 50 misses the last draw is
        // returned as is, even if not yet on sale.
        for (int attempt = 0; attempt < 50; ++attempt) {
            index = productWeights_.draw(rng_);
            if (products_[index].firstDay <= day) break;
        }
        return products_[index];
    }

    size_t handler(bool purchase)
    {
        // Managers do most purchases, clerks most sales.
        const bool mgr = rng_.chance(purchase ? 0.7 : 0.1);
        // With 2 managers among 8, a manager takes about 4 draws on average and a clerk about 1.3.
        for (;;) {
            const size_t e = rng_.below(std::size(kEmployees));
            if (kEmployees[e].manager == mgr) return e;
        }
    }

    // Return notes include an empty one; other tickets get a note only 4% of the time.
    std::string note(bool isReturn)
    {
        if (isReturn) {
            static const Strings r = {"", "退货", "质量问题", "顾客退货", "包装破损", "过期退回"};
            return rng_.pick(r);
        }
        if (!rng_.chance(0.04)) return "";
        static const Strings n = {"批发", "会员价", "赠品", "节日促销", "老客户", "送货上门", "月结"};
        return rng_.pick(n);
    }

    void writeParties()
    {
        Insert ins(db_,
                   "insert into KhGHS (Peocode,PeoTel,PeoEmail,PeoQQ,PeoContPeoname,PeoCompanyname,PeoAddr,"
                   "Peomobil,Peofax,Peowww,Peopostcode,Peosex,Peojob,Peoywy,PeoMemo,PeoDXTX,Peotype) "
                   "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0,?)");
        // Customers first, then suppliers, so the walk-in is the first KhGHS row.
        for (const auto* list : {&customers_, &suppliers_}) {
            for (const Party& p : *list) {
                const std::string empty;
                ins.text(p.code).text(p.tel).text(p.email).text(p.qq).text(p.contact).text(p.company).text(p.addr);
                ins.text(p.mobile).text(empty).text(empty).text(empty).text(empty).text(empty);
                // Peoywy gets a random employee's name; PeoDXTX is the literal 0 in the SQL.
                ins.text(kEmployees[rng_.below(std::size(kEmployees))].name).text(empty).text(p.type).run();
            }
        }
    }

    void writeEmployees()
    {
        Insert ins(db_,
                   "insert into userinfo (userId,userPass,userName,rkright,ckright,kcright,splrright,yhright,"
                   "khglright,statright,SZright,Noeditright,NoHKright,ggyhright,Nockqtyhright,Sjbfright,Sjhyright,"
                   "Zxsjright) values (?,'',?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        // rkright, ckright, kcright and khglright are 1 for everyone; Noeditright, NoHKright and
        // ggyhright take the opposite of the manager flag; Nockqtyhright is 0; the other flags
        // follow the manager flag.
        for (const Employee& e : kEmployees) {
            const int m = e.manager ? 1 : 0;
            const int clerk = 1 - m;
            ins.text(e.id).text(e.name);
            ins.integer(1).integer(1).integer(1).integer(m).integer(m).integer(1).integer(m).integer(m);
            ins.integer(clerk).integer(clerk).integer(clerk).integer(0).integer(m).integer(m).integer(m).run();
        }
    }

    // Shares one sorted list of moments between tickets of several lines; a return
    // is a ticket of its own line, drawn with `returnShare` of the tickets.
    template <class Line>
    void tickets(long long rows, const std::vector<double>& hours, int maxLines, double returnShare, Line line)
    {
        // All moments are drawn first; each ticket uses the moment of its first line and skips
        // those of its other lines, so exactly rows rows are written.
        const std::vector<int64_t> t = moments(size_t(rows), hours);
        size_t i = 0;
        while (i < t.size()) {
            // A return is always one line; otherwise half the tickets have one line and half 1 to
            // maxLines, giving 0.5 + 0.5 × (maxLines + 1) / 2 lines on average.
            const bool isReturn = rng_.chance(returnShare);
            size_t lines = 1;
            if (!isReturn && rng_.chance(0.5)) lines = 1 + rng_.below(size_t(maxLines));
            // The last ticket is cut short so the total stays exact.
            lines = std::min(lines, t.size() - i);
            line(t[i], lines, isReturn);
            i += lines;
        }
    }

    void writePurchases()
    {
        Insert ins(db_,
                   "insert into ypRk (商品大类,商品名称,商品规格,商品编码,入库单价,入库数量,合计,已付金额,欠款金额,"
                   "供货商,剩余数量,入库人,入库日期,是否还款,备注) values (?,?,?,?,?,?,?,?,?,?,null,?,?,0,?)");
        const std::vector<double> hours = {2, 6, 8, 7, 5, 3, 5, 6, 5, 3, 1};  // 7:00 .. 17:59
        // About 3% of the rows: 2.75 lines a ticket on average.
        tickets(o_.purchases, hours, 8, 0.08, [&](int64_t when, size_t lines, bool isReturn) {
            const int day = int(when / 86400);
            const std::string date = clock_.text(when);
            size_t first;
            // The first line fixes the supplier for the whole ticket.
            const Product& head = productOn(day, first);
            const int sup = head.supplier;
            const std::string employee = kEmployees[handler(true)].name;
            // Debt and the paid share are drawn once per ticket and apply to all its lines;
            // returns never carry debt.
            const bool debt = !isReturn && rng_.chance(0.2);
            // Half the debt tickets pay nothing, the rest 30% to 90% in steps of 0.1.
            const double paidShare = rng_.chance(0.5) ? 0.0 : roundTo(0.3 + 0.6 * rng_.unit(), 0.1);
            for (size_t l = 0; l < lines; ++l) {
                size_t idx = first;
                if (l > 0) {
                    idx = size_t(supplierProducts_[size_t(sup)][supplierWeights_[size_t(sup)].draw(rng_)]);
                    // A supplier product not yet on sale falls back to the head product, so a
                    // ticket may repeat a line.
                    if (products_[idx].firstDay > day) idx = first;
                }
                const Product& p = products_[idx];
                // Returns are negative, 1 to half a pack and at least 1; purchases are 1 to 3
                // whole packs, so pack 12 gives 12, 24 or 36.
                double qty = isReturn ? -double(rng_.range(1, std::max(1, p.pack / 2)))
                                      : double(p.pack * rng_.range(1, 3));
                const double total = money(p.cost * qty);
                double paid = total, owed = 0;
                // Total 88.8 with paidShare 0.5 gives paid 44.4 and owed 44.4; with 0 all 88.8 is
                // owed. owed comes from the rounded paid so the two add up to the total.
                if (debt) {
                    paid = money(total * paidShare);
                    owed = money(total - paid);
                }
                ins.text(p.cls).text(p.name).text(p.spec).text(p.code).real(p.cost).real(qty).real(total);
                ins.real(paid).real(owed).text(suppliers_[size_t(sup)].code).text(employee).text(date);
                ins.text(note(isReturn)).run();
                ++rkRows_;
                rkReturns_ += isReturn;
                // Counts lines with debt, not tickets.
                rkDebt_ += owed != 0;
            }
        });
    }

    void writeSales()
    {
        Insert ins(db_,
                   "insert into ypck (商品大类,商品名称,商品规格,商品编码,出库单价,出库数量,合计,已付金额,欠款金额,"
                   "客户,出库人,出库日期,是否还款,备注) values (?,?,?,?,?,?,?,?,?,?,?,?,0,?)");
        // 7:00 .. 21:59, busiest at noon and after work.
        const std::vector<double> hours = {1, 3, 5, 7, 8, 6, 5, 5, 6, 7, 9, 10, 8, 5, 2};
        // About 3% of the rows: 2 lines a ticket on average.
        tickets(o_.sales, hours, 5, 0.06, [&](int64_t when, size_t lines, bool isReturn) {
            const int day = int(when / 86400);
            const std::string date = clock_.text(when);
            // One customer per ticket; the walk-in is recognised by address because it is element
            // 0.
            const Party& customer = customers_[customerWeights_.draw(rng_)];
            const bool walkIn = &customer == &customers_[0];
            const std::string employee = kEmployees[handler(false)].name;
            // Walk-in and return tickets never carry debt.
            const bool debt = !walkIn && !isReturn && rng_.chance(0.15);
            const double paidShare = rng_.chance(0.5) ? 0.0 : roundTo(0.2 + 0.7 * rng_.unit(), 0.1);
            for (size_t l = 0; l < lines; ++l) {
                size_t idx;
                // Unlike purchases, each line draws its own product.
                const Product& p = productOn(day, idx);
                double qty;
                // Loose goods: 0.5 to 5 in steps of 0.5; named customers sometimes buy 1 or 2
                // packs, others 1–2 or 1–6 units.
                if (p.loose) qty = roundTo(0.5 + 4.5 * rng_.unit(), 0.5);
                else if (!walkIn && rng_.chance(0.2)) qty = double(p.pack * rng_.range(1, 2));
                else qty = double(1 + rng_.below(rng_.chance(0.7) ? 2 : 6));
                // Returns take back at most 2 units: a loose 3.5 becomes -2, a single unit -1.
                if (isReturn) qty = -std::min(qty, 2.0);
                // Priced at the sale price, where purchases use cost.
                const double total = money(p.price * qty);
                double paid = total, owed = 0;
                if (debt) {
                    paid = money(total * paidShare);
                    owed = money(total - paid);
                }
                ins.text(p.cls).text(p.name).text(p.spec).text(p.code).real(p.price).real(qty).real(total);
                ins.real(paid).real(owed).text(customer.code).text(employee).text(date).text(note(isReturn)).run();
                ++ckRows_;
                ckReturns_ += isReturn;
                ckDebt_ += owed != 0;
            }
        });
    }

    void writeIncomeExpense()
    {
        // Rows are gathered and then sorted, since a month's fixed and random rows are made out of
        // time order.
        struct Row {
            int64_t when;
            std::string activity, partner, handler, note;
            double amount;
        };
        std::vector<Row> rows;
        const QDate first = firstDay();
        // Seconds since firstDay(), the scale Clock::text expects.
        auto at = [&](QDate d, int hour) { return int64_t(first.daysTo(d)) * 86400 + hour * 3600 + int64_t(rng_.below(3600)); };
        // Index 0 or 1: the two managers.
        auto mgr = [&]() { return std::string(kEmployees[rng_.below(2)].name); };
        // Drawn once, so the rent is the same every month: 3000 to 6000 in steps of 100.
        const double rent = roundTo(3000 + 3000 * rng_.unit(), 100);
        // Starts at the first of firstDay()'s month; days before firstDay() are dropped by the
        // checks below.
        for (QDate m(first.year(), first.month(), 1); m < QDate::currentDate(); m = m.addMonths(1)) {
            const std::string month = std::to_string(m.month()) + "月";
            auto fixed = [&](QDate d, int hour, const char* activity, const std::string& text, double amount) {
                // Keeps only dates from firstDay() up to yesterday, so fixed rows of the first and
                // current months may be skipped.
                if (d >= first && d < QDate::currentDate())
                    rows.push_back({at(d, hour), activity, "", mgr(), text, amount});
            };
            // Expenses are negative amounts, income positive.
            fixed(m, 9, "房租(经营支出)", month + "房租", -rent);
            // Wages of 28000 to 34000 in steps of 10, drawn each month.
            fixed(m.addDays(4), 10, "员工工资(经营支出)", month + "工资", -roundTo(28000 + 6000 * rng_.unit(), 10));
            fixed(m.addDays(9), 14, "水电费(经营支出)", month + "水电", -money(600 + 900 * rng_.unit()));
            // Quarterly tax in January, April, July and October, on the 15th.
            if (m.month() % 3 == 1)
                fixed(m.addDays(14), 15, "税费(经营支出)", "季度税费", -roundTo(2000 + 3000 * rng_.unit(), 1));
            // 0 to 3 extra rows a month.
            for (int k = 0, n = rng_.range(0, 3); k < n; ++k) {
                static const Strings kinds = {"杂费(经营支出)", "车辆交通(日常支出)", "维修保养(日常支出)", "日常用品(日常支出)",
                                              "经营鼓励资金(经营收入)", "银行存款(银行存入)", "银行取款(银行支出)"};
                const std::string& a = rng_.pick(kinds);
                // The sign follows the activity name: names containing 支出 are expenses.
                const bool expense = a.find("支出") != std::string::npos;
                // The product of two uniform draws skews amounts towards 50; the mean is 50 + 2000
                // / 4 = 550.
                const double amount = money(50 + 2000 * rng_.unit() * rng_.unit());
                const QDate d = m.addDays(rng_.range(0, m.daysInMonth() - 1));
                // Days outside the range are skipped, not moved.
                if (d < first || d >= QDate::currentDate()) continue;
                rows.push_back({at(d, 8 + rng_.range(0, 10)), a, rng_.chance(0.3) ? rng_.pick(suppliers_).code : "",
                                std::string(kEmployees[rng_.below(std::size(kEmployees))].name), "",
                                expense ? -amount : amount});
            }
        }
        // Stable, so rows with equal moments keep the order they were made in.
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.when < b.when; });
        Insert ins(db_, "insert into zjsz (日期,活动名称,往来单位,金额,经手人,备注) values (?,?,?,?,?,?)");
        for (const Row& r : rows) {
            ins.text(clock_.text(r.when)).text(r.activity).text(r.partner).real(r.amount).text(r.handler).text(r.note).run();
            ++zjRows_;
        }
    }

    void writeRepayments()
    {
        const std::vector<double> hours = {1, 3, 4, 4, 3, 3, 4, 4, 3, 2, 2, 2, 1, 1, 1};
        // 300 repayments at sorted moments, over fifteen hours from 7:00 as for sales.
        const std::vector<int64_t> t = moments(300, hours);
        Insert ins(db_, "insert into hkjl (PeoHYcode,HKRQ,HKJE,HDLX,JSR,bz) values (?,?,?,?,?,?)");
        static const Strings notes = {"", "", "现金", "转账", "微信", "支付宝"};
        for (int64_t when : t) {
            const bool customer = rng_.chance(0.65);
            // Customers are drawn from index 1 on, never the walk-in; suppliers from all 50.
            const Party& p = customer ? customers_[1 + rng_.below(customers_.size() - 1)] : rng_.pick(suppliers_);
            // 100 to 5000, skewed low; customers in whole units, suppliers in tens.
            const double amount = roundTo(100 + 4900 * rng_.unit() * rng_.unit(), customer ? 1.0 : 10.0);
            ins.text(p.code).text(clock_.text(when)).real(amount).text(customer ? "客户还款" : "还供货商款");
            // Supplier payments use the purchase mix of handlers, mostly managers.
            ins.text(kEmployees[handler(!customer)].name).text(rng_.pick(notes)).run();
            ++hkRows_;
        }
    }

    // A reference: the Options must outlive the Shop.
    const Options& o_;
    sqlite3* db_;
    Rng rng_;
    Clock clock_;
    // Set by makeCalendar: days from firstDay() up to yesterday.
    int days_ = 0;
    // customerWeights_ indexes customers_ and productWeights_ indexes products_.
    Weighted dayWeights_, customerWeights_, productWeights_;
    std::vector<Party> customers_, suppliers_;
    std::vector<Product> products_;
    std::vector<double> popularity_;
    // supplierProducts_[s] and supplierWeights_[s] list the same products in the same order.
    std::vector<std::vector<int>> supplierProducts_;
    std::vector<Weighted> supplierWeights_;
    // Row counters for report: rk for ypRk, ck for ypck.
    long long rkRows_ = 0, rkReturns_ = 0, rkDebt_ = 0, ckRows_ = 0, ckReturns_ = 0, ckDebt_ = 0;
    long long zjRows_ = 0, hkRows_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parse(argc, argv, o)) return usage();
    const auto start = std::chrono::steady_clock::now();
    try {
        // Creates the folder if needed before the program folder is pointed at it.
        QDir().mkpath(o.folder);
        os::setProgramFolder(QFileInfo(o.folder).absoluteFilePath());
        // Refuses a folder that already holds a database in either file location, so existing data
        // is never extended.
        if (QFileInfo::exists(DatabaseFilePath()) || QFileInfo::exists(OldDatabaseFilePath())) {
            std::fprintf(stderr, "gen_shop: %s already holds a database; give a fresh folder\n",
                         qPrintable(QDir::toNativeSeparators(os::programFolder())));
            return 1;
        }
        CreateDataModule();
        PrepareDatabaseFile();  // makes the file with its tables
        OpenDatabase();
        jet::Connection& c = Frmdataconn->adoConn;
        // Shop writes through the raw SQLite handle of the program's own connection.
        Shop shop(o, c.handle());
        {
            // The whole build runs in one transaction, committed only after every table is
            // written.
            jet::Transaction tx(c);
            shop.build();
            tx.commit();
        }
        CloseDatabase();
        FreeDataModule();
        // The time covers schema creation, generation and closing.
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%s (seed %lld, %.1f s, %.1f MB):\n", qPrintable(DatabaseFilePath()), o.seed, secs,
                    double(QFileInfo(DatabaseFilePath()).size()) / 1e6);
        shop.report();
    } catch (const std::exception& e) {
        // Any failure, such as an Insert error, ends with exit code 1.
        std::fprintf(stderr, "gen_shop: %s\n", e.what());
        return 1;
    }
    return 0;
}
