// The report designer: the loaded template's bands and objects on a page canvas
// (drag to move, drag a corner to resize), an object tree, a property editor,
// preview and save back to the template's file. Modal; edits a copy until saved.
#pragma once

#include "platform/report/report.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QToolButton;
class QTreeWidget;

namespace report {

// protectedNames: memos the program fills by name; renaming or deleting one asks
// first. True when the template was saved.
bool showDesigner(Report& r, QWidget* parent, const QStringList& protectedNames);

// What is selected: a band, or an object of a band.
struct DesignSelection {
    int band = -1;
    int object = -1;  // -1: the band itself
};

class DesignCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DesignCanvas(Template& t, QWidget* parent = nullptr);
    void setSelection(DesignSelection s);
    DesignSelection selection() const { return sel_; }
    double pxPerMm() const;
    // Where an object or a band's area is drawn, in widget pixels.
    QRectF objectRect(int band, int object) const;
    QRectF bandArea(int band) const;
    void relayout();
    QSize sizeHint() const override;

signals:
    void selected(DesignSelection s);
    void changed(bool structure);  // structure: an object went to another band

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    enum class Drag { None, Move, Resize, BandHeight };
    std::vector<double> areaTop_;  // per band, px
    Template& t_;
    DesignSelection sel_;
    Drag drag_ = Drag::None;
    QPointF pressAt_;
    QRectF startRect_;  // mm
    double startHeight_ = 0;
};

class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    ReportDesigner(Report& r, const QStringList& protectedNames, QWidget* parent = nullptr);

    Template& work() { return work_; }
    bool modified() const { return modified_; }
    bool saved() const { return saved_; }
    void select(const QString& name);  // a band or an object
    ReportObject* selectedObject();
    Band* selectedBand();

    // Actions of the buttons.
    void addObject(ObjectKind kind);
    void addBand(BandType type);
    void deleteClick();
    void previewClick();
    bool saveClick();
    void closeClick();
    // Applies the name box to the selected object or band.
    void renameFromBox();

    QToolButton* btnAddMemo;
    QToolButton* btnAddLine;
    QToolButton* btnAddFrame;
    QToolButton* btnAddPicture;
    QToolButton* btnAddBarcode;
    QToolButton* btnAddBand;
    QToolButton* btnDelete;
    QToolButton* btnPreview;
    QToolButton* btnSave;
    QToolButton* btnClose;
    QTreeWidget* objectTree;
    DesignCanvas* canvas;
    // Object properties.
    QLineEdit* edName;
    QComboBox* cbBand;
    QPlainTextEdit* edText;
    QFontComboBox* cbFont;
    QDoubleSpinBox* edFontSize;
    QCheckBox* cbBold;
    QCheckBox* cbItalic;
    QCheckBox* cbUnderline;
    QComboBox* cbHAlign;
    QComboBox* cbVAlign;
    QCheckBox* cbWordWrap;
    QCheckBox* cbStretch;
    QLineEdit* edFormat;
    QCheckBox* cbFrameLeft;
    QCheckBox* cbFrameTop;
    QCheckBox* cbFrameRight;
    QCheckBox* cbFrameBottom;
    QDoubleSpinBox* edFrameWidth;
    QComboBox* cbSymbology;
    QDoubleSpinBox* edX;
    QDoubleSpinBox* edY;
    QDoubleSpinBox* edW;
    QDoubleSpinBox* edH;
    // Band properties.
    QDoubleSpinBox* edBandHeight;
    QComboBox* cbDataset;
    QLineEdit* edCondition;
    QLineEdit* edMasterLink;
    QComboBox* cbGroup;
    QCheckBox* cbNewPage;
    QCheckBox* cbReprint;

protected:
    void reject() override;  // Esc and the title bar's close ask about unsaved changes

private:
    void rebuildTree();
    void showSelection();
    void applyObject();
    void applyBand();
    void moveToBand(int band);
    void touched(bool structure = false);
    bool askProtected(const QString& name, const QString& what);
    bool isProtected(const QString& name) const;

    Report& report_;
    Template work_;
    QStringList protected_;
    bool modified_ = false;
    bool saved_ = false;
    bool filling_ = false;
    QGroupBox* objectBox_;
    QGroupBox* bandBox_;
};

}  // namespace report
