#!/usr/bin/env python3
"""Writes the shop's default report templates (the *.chm files beside this
script) in the report engine's JSON format. Run it after changing a layout:

    python3 trade/templates/make_templates.py

A4, Noto Sans CJK SC; lists in landscape, vouchers in portrait."""

import json
import os

FONT = "Noto Sans CJK SC"
HERE = os.path.dirname(os.path.abspath(__file__))

ALL = ["left", "top", "right", "bottom"]


def memo(name, text, x, y, w, h, size=9, bold=False, align="left", frame=None, fmt=None, wrap=False,
         stretch=False):
    o = {"type": "Memo", "name": name, "rect": [x, y, w, h], "text": text,
         "font": {"family": FONT, "size": size, "bold": bold},
         "align": align, "valign": "center"}
    if frame:
        o["frame"] = {"sides": frame, "width": 0.2}
    if fmt:
        o["format"] = fmt
    if wrap:
        o["wordWrap"] = True
    if stretch:
        o["stretch"] = True
    return o


def line(name, x, y, w, width=0.4):
    return {"type": "Line", "name": name, "rect": [x, y, w, 0], "frame": {"sides": [], "width": width}}


def band(kind, name, height, objects, **extra):
    b = {"type": kind, "name": name, "height": height, "objects": objects}
    b.update(extra)
    return b


def page(landscape):
    return {"paper": "A4", "width": 210, "height": 297,
            "orientation": "landscape" if landscape else "portrait", "margins": [10, 10, 10, 10]}


class Names:
    """Memo1, Memo2, ... skipping the names a template gives on purpose."""

    def __init__(self, reserved):
        self.n = 0
        self.reserved = set(reserved)

    def __call__(self):
        while True:
            self.n += 1
            name = "Memo%d" % self.n
            if name not in self.reserved:
                return name


def F(alias, field):
    return '[%s."%s"]' % (alias, field)


def S(alias, field):
    return '[Sum(%s."%s")]' % (alias, field)


MONEY = "0.00"


def title_band(width, title, names, extra=()):
    objs = [
        memo("mcaption", title, 0, 0, width, 10, size=18, bold=True, align="center"),
        memo("mcaption1", "", 0, 10, width, 6, size=9, align="center"),
        memo("mkdr", "开单人：", 0, 17, 80, 6, size=9),
        memo(names(), "打印日期：[Date]", width - 80, 17, 80, 6, size=9, align="right"),
    ]
    objs.extend(extra)
    return band("ReportTitle", "ReportTitle1", 24, objs)


def page_footer(width, names):
    return band("PageFooter", "PageFooter1", 8, [
        line(names(), 0, 1, width, 0.2),
        memo(names(), "[Page#]/[TotalPages]", width / 2 - 20, 2, 40, 5, size=8, align="center"),
    ])


# ---------------------------------------------------------------------------
# List reports of the purchase and sales tabs: one row per record.

def list_report(title, cols, sums, summary_first, party):
    """cols: (title, field, width, kind) with kind 't' text, 'q' quantity, 'm' money.
    sums: fields summed in the summary; summary_first: the name of its label memo."""
    width = 277
    names = Names(["Memo9", "mwqqk", "Mljqk", "mcaption", "mcaption1", "mkdr"])
    scale = width / sum(c[2] for c in cols)
    header, data, summary = [], [], []
    x = 0.0
    first_sum_x = None
    for (t, f, w, kind) in cols:
        w = round(w * scale, 2)
        align = "left" if kind == "t" else "right"
        header.append(memo(names(), t, x, 0, w, 8, bold=True, align="center", frame=ALL))
        data.append(memo(names(), F("RMDBDataSet1", f), x, 0, w, 6.5, size=8.5, align=align, frame=ALL,
                         fmt=MONEY if kind == "m" else None, wrap=(kind == "t"), stretch=(kind == "t")))
        if f in sums:
            if first_sum_x is None:
                first_sum_x = x
            # 8 pt bold: a twelve-digit amount with its sign and cents fits.
            summary.append(memo(names(), S("RMDBDataSet1", f), x, 0, w, 7, size=8, bold=True, align="right",
                                frame=ALL, fmt=MONEY if kind == "m" else None))
        x += w
    summary.insert(0, memo(summary_first, "合计", 0, 0, first_sum_x, 7, bold=True, align="center", frame=ALL))
    # Cells between the summed columns keep the frame closed.
    x = 0.0
    filled = [(o["rect"][0], o["rect"][0] + o["rect"][2]) for o in summary]
    for (t, f, w, kind) in cols:
        w = round(w * scale, 2)
        if not any(a <= x + 0.01 and x + w <= b + 0.01 for a, b in filled):
            summary.append(memo(names(), "", x, 0, w, 7, frame=ALL))
        x += w
    summary.append(memo(names(), "合计金额大写：[CurrToBigNum(Sum(RMDBDataSet1.\"%s\"))]" % money_field(sums),
                        0, 8, 160, 6, size=9))
    summary.append(memo(names(), "%s往期欠款：" % party, 0, 15, 34, 6))
    summary.append(memo("mwqqk", "0", 34, 15, 40, 6, fmt=None))
    summary.append(memo(names(), "%s累计欠款：" % party, 80, 15, 34, 6))
    summary.append(memo("Mljqk", "0", 114, 15, 40, 6))
    summary.append(memo(names(), "（往期欠款不含本表所列记录；按本表第一条记录的%s统计）" % party, 160, 15, 117, 6, size=8))
    return {
        "format": "brimvale-report", "version": 1, "page": page(True),
        "bands": [
            title_band(width, title, names),
            band("PageHeader", "PageHeader1", 8, header),
            band("MasterData", "MasterData1", 6.5, data, dataset="RMDBDataSet1"),
            band("Summary", "Summary1", 22, summary),
            page_footer(width, names),
        ]}


def money_field(sums):
    for f in ("合计", "退货合计"):
        if f in sums:
            return f
    return sums[-1]


PURCHASE = [("进货日期", "进货日期", 20, "t"), ("供货商", "供货商", 22, "t"), ("商品大类", "商品大类", 18, "t"),
            ("商品名称", "商品名称", 28, "t"), ("商品规格", "商品规格", 18, "t"), ("商品编码", "商品编码", 20, "t"),
            ("数量", "进货数量", 25, "q"), ("单价", "进货单价", 16, "m"), ("合计", "合计", 26.5, "m"),
            ("已付金额", "已付金额", 26.5, "m"), ("欠款金额", "欠款金额", 26.5, "m"), ("进货人", "进货人", 14, "t"),
            ("备注", "备注", 16.5, "t")]
PURCHASE_RETURN = [("退货日期", "退货日期", 20, "t"), ("供货商", "供货商", 22, "t"), ("商品大类", "商品大类", 18, "t"),
                   ("商品名称", "商品名称", 28, "t"), ("商品规格", "商品规格", 18, "t"), ("商品编码", "商品编码", 20, "t"),
                   ("退货数量", "退货数量", 25, "q"), ("退货单价", "退货单价", 16, "m"), ("退货合计", "退货合计", 26.5, "m"),
                   ("已付金额", "已付金额", 26.5, "m"), ("欠款金额", "欠款金额", 26.5, "m"), ("退货人", "退货人", 14, "t"),
                   ("备注", "备注", 16.5, "t")]
SALES = [("出货日期", "出货日期", 20, "t"), ("客户", "客户", 22, "t"), ("商品大类", "商品大类", 18, "t"),
         ("商品名称", "商品名称", 28, "t"), ("商品规格", "商品规格", 18, "t"), ("商品编码", "商品编码", 20, "t"),
         ("数量", "出货数量", 25, "q"), ("单价", "出货单价", 16, "m"), ("合计", "合计", 26.5, "m"),
         ("已付金额", "已付金额", 26.5, "m"), ("欠款金额", "欠款金额", 26.5, "m"), ("出货人", "出货人", 14, "t"),
         ("备注", "备注", 16.5, "t")]
SALES_RETURN = [("退货日期", "退货日期", 20, "t"), ("客户", "客户", 22, "t"), ("商品大类", "商品大类", 18, "t"),
                ("商品名称", "商品名称", 28, "t"), ("商品规格", "商品规格", 18, "t"), ("商品编码", "商品编码", 20, "t"),
                ("退货数量", "退货数量", 25, "q"), ("退货单价", "退货单价", 16, "m"), ("退货合计", "退货合计", 26.5, "m"),
                ("已付金额", "已付金额", 26.5, "m"), ("欠款金额", "欠款金额", 26.5, "m"), ("退货人", "退货人", 14, "t"),
                ("备注", "备注", 16.5, "t")]


# ---------------------------------------------------------------------------
# Stock and product profit: the program names the figure columns' memos.

STOCK_FIGURES = {
    "jhs": ("进货数量", "q"), "jhje": ("进货金额", "m"), "chs": ("出货数量", "q"), "chje": ("出货金额", "m"),
    "kcs": ("库存数", "q"), "kcje": ("库存金额", "m"), "lr": ("利润", "m"), "xscb": ("销售成本", "m"),
}


def stock_report(title, figures):
    width = 277
    names = Names(["mcaption", "mcaption1", "mkdr"] + [p + f for f in figures for p in ("", "v", "hj")])
    product = [("商品大类", 30), ("商品名称", 44), ("商品规格", 30), ("商品编码", 30)]
    each = (width - sum(w for _, w in product)) / len(figures)
    header, data, summary = [], [], []
    x = 0.0
    for (f, w) in product:
        header.append(memo(names(), f, x, 0, w, 11, bold=True, align="center", frame=ALL))
        data.append(memo(names(), F("RMDBDataSet1", f), x, 0, w, 6.5, size=8.5, frame=ALL, wrap=True, stretch=True))
        x += w
    # The label spans the product columns.
    summary.append(memo(names(), "合计", 0, 0, x, 7, bold=True, align="center", frame=ALL))
    for f in figures:
        field, kind = STOCK_FIGURES[f]
        fmt = MONEY if kind == "m" else None
        header.append(memo(f, field, x, 0, each, 11, size=8, bold=True, align="center", frame=ALL, wrap=True))
        data.append(memo("v" + f, F("RMDBDataSet1", field), x, 0, each, 6.5, size=8.5, align="right", frame=ALL,
                         fmt=fmt))
        summary.append(memo("hj" + f, "[Sum([RMDBDataSet1.\"%s\"])]" % field, x, 0, each, 7, bold=True,
                            align="right", frame=ALL, fmt=fmt))
        x += each
    return {
        "format": "brimvale-report", "version": 1, "page": page(True),
        "bands": [
            title_band(width, title, names),
            band("PageHeader", "PageHeader1", 11, header),
            band("MasterData", "MasterData1", 6.5, data, dataset="RMDBDataSet1"),
            band("Summary", "Summary1", 8, summary),
            page_footer(width, names),
        ]}


# ---------------------------------------------------------------------------
# Vouchers: a page per party, its party row from RMDBDataSet2.

def voucher(title, party_word, party_field, cols, money, paid_word):
    width = 190
    reserved = ["mcaption", "mcaption1", "mkdr", "kdr", "mwqqk", "Mljqk", "hj", "Memo19", "Memo22", "Memo26",
                "Memo30", "Memo32", "Memo33", "Memo48"]
    names = Names(reserved)
    d2 = lambda f: F("RMDBDataSet2", f)
    head = [
        memo("mcaption", title, 0, 0, width, 10, size=18, bold=True, align="center"),
        memo("mcaption1", "", 0, 10, width, 6, align="center"),
        line(names(), 0, 17, width, 0.5),
        memo(names(), "%s：%s" % (party_word, d2("Peocode")), 0, 18, 70, 6, bold=True),
        memo(names(), "联系人：%s" % d2("PeoContPeoname"), 70, 18, 50, 6),
        memo(names(), "电话：%s  %s" % (d2("PeoTel"), d2("Peomobil")), 120, 18, 70, 6),
        memo(names(), "单位：%s" % d2("PeoCompanyname"), 0, 24, 70, 6),
        memo(names(), "地址：%s" % d2("PeoAddr"), 70, 24, 80, 6),
        memo(names(), "打印日期：[Date]", 150, 24, 40, 6, align="right"),
    ]
    y = 31
    scale = width / sum(c[2] for c in cols)
    data, x = [], 0.0
    xs = {}
    for (t, f, w, kind, name) in cols:
        w = round(w * scale, 2)
        head.append(memo(names(), t, x, y, w, 7, bold=True, align="center", frame=ALL))
        data.append(memo(name or names(), F("RMDBDataSet1", f), x, 0, w, 6.5, size=8.5,
                         align="left" if kind == "t" else "right", frame=ALL,
                         fmt=MONEY if kind == "m" else None, wrap=(kind == "t"), stretch=(kind == "t")))
        xs[f] = (x, w)
        x += w
    mx, mw = xs[money]
    px, pw = xs["已付金额"]
    quantity = [c[1] for c in cols if c[3] == "q"][0]
    qx, qw = xs[quantity]
    foot = [
        memo("Memo48", "合计", 0, 0, qx, 7, bold=True, align="center", frame=ALL),
        memo(names(), '[Sum(RMDBDataSet1."%s")]' % quantity, qx, 0, qw, 7, bold=True, align="right", frame=ALL),
        memo("hj", '[Sum(RMDBDataSet1."%s")]' % money, mx, 0, mw, 7, bold=True, align="right", frame=ALL, fmt=MONEY),
        memo("Memo26", '[Sum(RMDBDataSet1."已付金额")]', px, 0, pw, 7, bold=True, align="right", frame=ALL, fmt=MONEY),
    ]
    for f, (cx, cw) in xs.items():
        if cx >= qx + qw - 0.01 and f not in ("已付金额", money):
            foot.append(memo(names(), "", cx, 0, cw, 7, frame=ALL))
    foot += [
        memo("Memo33", "合计金额大写", 0, 7, 30, 7, bold=True, align="center", frame=ALL),
        memo("Memo32", '[CurrToBigNum(Sum(RMDBDataSet1."%s"))]' % money, 30, 7, 100, 7, bold=True, frame=ALL),
        memo("Memo30", "合计", 130, 7, 20, 7, bold=True, align="center", frame=ALL),
        memo(names(), '[Sum(RMDBDataSet1."%s")]' % money, 150, 7, 40, 7, bold=True, align="right", frame=ALL,
             fmt=MONEY),
        memo("Memo22", paid_word, 0, 14, 30, 7, align="center", frame=ALL),
        memo(names(), '[Sum(RMDBDataSet1."已付金额")]', 30, 14, 35, 7, align="right", frame=ALL, fmt=MONEY),
        memo(names(), "往期欠款", 65, 14, 25, 7, align="center", frame=ALL),
        memo("mwqqk", "0", 90, 14, 35, 7, align="right", frame=ALL),
        memo(names(), "累计欠款", 125, 14, 25, 7, align="center", frame=ALL),
        memo("Mljqk", "0", 150, 14, 40, 7, align="right", frame=ALL),
        memo(names(), "开单人：", 0, 24, 16, 6),
        memo("kdr", "", 16, 24, 44, 6),
        memo(names(), "%s签字：" % party_word, 70, 24, 60, 6),
        memo(names(), "（往期欠款不含本单所列记录）", 130, 24, 60, 6, size=8, align="right"),
    ]
    return {
        "format": "brimvale-report", "version": 1, "page": page(False),
        "bands": [
            band("PageHeader", "PageHeader1", y + 7, head),
            band("GroupHeader", "GroupHeader1", 0, [], condition='[RMDBDataSet1."%s"]' % party_field,
                 startNewPage=True),
            band("MasterData", "MasterData1", 6.5, data, dataset="RMDBDataSet1"),
            band("GroupFooter", "GroupFooter1", 31, foot, group="GroupHeader1"),
            page_footer(width, names),
        ]}


SALES_VOUCHER = [("商品编码", "商品编码", 22, "t", None), ("商品名称", "商品名称", 36, "t", None),
                 ("商品规格", "商品规格", 22, "t", None), ("出货日期", "出货日期", 20, "t", None),
                 ("数量", "出货数量", 14, "q", None), ("单价", "出货单价", 16, "m", None),
                 ("金额", "合计", 20, "m", "Memo19"), ("已付金额", "已付金额", 20, "m", None),
                 ("备注", "备注", 20, "t", None)]
SALES_RETURN_VOUCHER = [("商品编码", "商品编码", 22, "t", None), ("商品名称", "商品名称", 36, "t", None),
                        ("商品规格", "商品规格", 22, "t", None), ("退货日期", "退货日期", 20, "t", None),
                        ("退货数量", "退货数量", 14, "q", None), ("退货单价", "退货单价", 16, "m", None),
                        ("退货金额", "退货合计", 20, "m", "Memo19"), ("已付金额", "已付金额", 20, "m", None),
                        ("备注", "备注", 20, "t", None)]
PURCHASE_VOUCHER = [("商品编码", "商品编码", 22, "t", None), ("商品名称", "商品名称", 36, "t", None),
                    ("商品规格", "商品规格", 22, "t", None), ("进货日期", "进货日期", 20, "t", None),
                    ("数量", "进货数量", 14, "q", None), ("单价", "进货单价", 16, "m", None),
                    ("金额", "合计", 20, "m", "Memo19"), ("已付金额", "已付金额", 20, "m", None),
                    ("备注", "备注", 20, "t", None)]
PURCHASE_RETURN_VOUCHER = [("商品编码", "商品编码", 22, "t", None), ("商品名称", "商品名称", 36, "t", None),
                           ("商品规格", "商品规格", 22, "t", None), ("退货日期", "退货日期", 20, "t", None),
                           ("退货数量", "退货数量", 14, "q", None), ("退货单价", "退货单价", 16, "m", None),
                           ("退货金额", "退货合计", 20, "m", "Memo19"), ("已付金额", "已付金额", 20, "m", None),
                           ("备注", "备注", 20, "t", None)]


# ---------------------------------------------------------------------------
# Master rows with their detail rows (customer profit, employee performance,
# customer and supplier debts).

def master_detail(title, link, master, detail, landscape=True):
    width = 277 if landscape else 190
    names = Names(["mcaption", "mcaption1", "mkdr"])
    def row(cols, alias, y_h, bold, header):
        scale = width / sum(c[2] for c in cols)
        out, x = [], 0.0
        for (t, f, w, kind) in cols:
            w = round(w * scale, 2)
            if header:
                out.append(memo(names(), t, x, 0, w, y_h, size=8.5, bold=True, align="center", frame=ALL))
            else:
                out.append(memo(names(), F(alias, f), x, 0, w, y_h, size=8.5, bold=bold,
                                align="left" if kind == "t" else "right", frame=ALL,
                                fmt=MONEY if kind == "m" else None, wrap=(kind == "t"), stretch=(kind == "t")))
            x += w
        return out
    def sums(cols, alias, label):
        scale = width / sum(c[2] for c in cols)
        out, x = [], 0.0
        for i, (t, f, w, kind) in enumerate(cols):
            w = round(w * scale, 2)
            if i == 0:
                out.append(memo(names(), label, x, 0, w, 7, bold=True, align="center", frame=ALL))
            elif kind in ("q", "m"):
                out.append(memo(names(), S(alias, f), x, 0, w, 7, bold=True, align="right", frame=ALL,
                                fmt=MONEY if kind == "m" else None))
            else:
                out.append(memo(names(), "", x, 0, w, 7, frame=ALL))
            x += w
        return out
    return {
        "format": "brimvale-report", "version": 1, "page": page(landscape),
        "bands": [
            title_band(width, title, names),
            band("PageHeader", "PageHeader1", 8, row(master, "RMDBDataSet1", 8, True, True)),
            band("MasterData", "MasterData1", 7, row(master, "RMDBDataSet1", 7, True, False), dataset="RMDBDataSet1",
                 reprint=True),
            band("DetailHeader", "DetailHeader1", 6.5, row(detail, "RMDBDataSet2", 6.5, False, True)),
            band("DetailData", "DetailData1", 6, row(detail, "RMDBDataSet2", 6, False, False),
                 dataset="RMDBDataSet2", masterLink=link),
            band("DetailFooter", "DetailFooter1", 9, []),
            band("Summary", "Summary1", 8, sums(master, "RMDBDataSet1", "总计")),
            page_footer(width, names),
        ]}


KHLR_MASTER = [("客户", "客户", 30, "t"), ("销售数量合计", "销售数量合计", 22, "q"), ("销售金额合计", "销售金额合计", 24, "m"),
               ("销售成本", "销售成本", 22, "m"), ("客户利润", "客户利润", 22, "m"), ("联系电话", "联系电话", 26, "t"),
               ("手机", "手机", 26, "t"), ("公司名", "公司名", 40, "t"), ("地址", "地址", 55, "t")]
YGLR_MASTER = [("员工", "员工", 40, "t"), ("员工名", "员工名", 40, "t"), ("销售数量合计", "销售数量合计", 30, "q"),
               ("销售金额合计", "销售金额合计", 30, "m"), ("销售成本", "销售成本", 30, "m"), ("员工利润", "员工利润", 30, "m")]
PROFIT_DETAIL_TAIL = [("出货日期", "出货日期", 20, "t"), ("商品大类", "商品大类", 20, "t"), ("商品名称", "商品名称", 28, "t"),
                      ("商品规格", "商品规格", 20, "t"), ("商品编码", "商品编码", 20, "t"), ("数量", "出货数量", 13, "q"),
                      ("单价", "出货单价", 15, "m"), ("出货合计", "出货合计", 17, "m"), ("销售成本", "销售成本", 17, "m"),
                      ("利润", "利润", 17, "m"), ("已付金额", "已付金额", 17, "m"), ("欠款金额", "欠款金额", 17, "m")]
KHLR_DETAIL = PROFIT_DETAIL_TAIL + [("出货人", "出货人", 16, "t"), ("备注", "备注", 20, "t")]
YGLR_DETAIL = PROFIT_DETAIL_TAIL + [("客户", "客户", 20, "t"), ("备注", "备注", 16, "t")]
DEBT_MASTER = lambda p: [(p, p, 60, "t"), ("合计", "合计", 40, "m"), ("已付金额", "已付金额", 40, "m"),
                         ("欠款金额", "欠款金额", 40, "m")]
DEBT_DETAIL = lambda d: [(d + "日期", d + "日期", 20, "t"), ("商品大类", "商品大类", 20, "t"), ("商品名称", "商品名称", 28, "t"),
                         ("商品规格", "商品规格", 20, "t"), ("商品编码", "商品编码", 20, "t"), ("数量", d + "数量", 13, "q"),
                         ("单价", d + "单价", 15, "m"), ("合计", "合计", 17, "m"), ("已付金额", "已付金额", 17, "m"),
                         ("欠款金额", "欠款金额", 17, "m"), (d + "人", d + "人", 16, "t"), ("备注", "备注", 22, "t")]


def templates():
    yield "xsbb.chm", list_report("销售出货报表", SALES, ["出货数量", "合计", "已付金额", "欠款金额"], "Memo9", "客户")
    yield "xsthbb.chm", list_report("销售退货报表", SALES_RETURN, ["退货数量", "退货合计", "已付金额", "欠款金额"], "Memo9", "客户")
    yield "cgbb.chm", list_report("采购进货报表", PURCHASE, ["进货数量", "合计", "已付金额", "欠款金额"], "Memo9", "供货商")
    yield "cgthbb.chm", list_report("采购退货报表", PURCHASE_RETURN, ["退货数量", "退货合计", "已付金额", "欠款金额"], "Memo9",
                                    "供货商")
    yield "kcck.chm", stock_report("库存查看报表", ["jhs", "chs", "kcs"])
    yield "splr.chm", stock_report("商品利润报表", ["jhs", "jhje", "chs", "chje", "kcs", "kcje", "lr"])
    yield "splrcb.chm", stock_report("商品利润报表", ["jhs", "jhje", "chs", "chje", "kcs", "kcje", "xscb", "lr"])
    yield "XSDJ.chm", voucher("商品销售单", "客户", "客户", SALES_VOUCHER, "合计", "已付金额")
    yield "XSTHDJ.chm", voucher("商品销售退货单", "客户", "客户", SALES_RETURN_VOUCHER, "退货合计", "已付金额")
    yield "CGDJ.chm", voucher("商品采购单", "供货商", "供货商", PURCHASE_VOUCHER, "合计", "已付金额")
    yield "CGTHDJ.chm", voucher("商品采购退货单", "供货商", "供货商", PURCHASE_RETURN_VOUCHER, "退货合计", "已付金额")
    yield "KHLR.chm", master_detail("客户利润报表", "客户=客户", KHLR_MASTER, KHLR_DETAIL)
    yield "YGLR.chm", master_detail("员工销售业绩报表", "员工=员工", YGLR_MASTER, YGLR_DETAIL)
    yield "KHQK.chm", master_detail("销售出货应收（欠款）报表", "客户=客户", DEBT_MASTER("客户"), DEBT_DETAIL("出货"))
    yield "GHSQK.chm", master_detail("采购进货应付（欠款）报表", "供货商=供货商", DEBT_MASTER("供货商"), DEBT_DETAIL("进货"))


if __name__ == "__main__":
    for name, t in templates():
        with open(os.path.join(HERE, name), "w", encoding="utf-8") as f:
            json.dump(t, f, ensure_ascii=False, indent=1)
            f.write("\n")
        print(name)
