// The view windows of the device items, opened from the device database dialog's Check command:
//  - TBrivolaDBItemViewForm: an air-path element: its kind, its sizes, the chosen size's description and its
//    pressure loss over the volume flow (41 points from Vmin to Vmax at 20 °C), read out under the mouse;
//  - TMediumDBItemViewForm: a medium: its temperature range and the chosen characteristic over the
//    temperature (scaled by 1000 or 1000000 when its values are small, the axis title saying so), known
//    characteristics named by the language, read out under the mouse;
//  - TItemListDBItemViewForm: a piece list's entries as table rows.
// InstallDeviceItemViews makes the items' ShowView open them (modal, placement kept).
#pragma once
#include <QDialog>

class BrivolaDBItem;
class ItemListDBItem;
class MediumDBItem;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTreeWidget;
class TLineChart;

class TBrivolaDBItemViewForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 211;
    TBrivolaDBItemViewForm(QWidget* owner, BrivolaDBItem& item);

    void SizesChange();
    void ValueChange();
    void DrawCurve();
    // The read-out for a chart position (empty outside the curve's ranges); the status bar shows it.
    QString ReadOut(const QPoint& position) const;

    QLabel* Type = nullptr;
    QComboBox* Sizes = nullptr;
    QLabel* Data = nullptr;
    QLineEdit* Vmin = nullptr;
    QLineEdit* Vmax = nullptr;
    TLineChart* Chart1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* Help = nullptr;

private:
    BrivolaDBItem& item_;
};

class TMediumDBItemViewForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 211;
    TMediumDBItemViewForm(QWidget* owner, MediumDBItem& item);

    void FunctionChange();
    void DrawCurve();
    QString ReadOut(const QPoint& position) const;
    double ScaleFactor() const { return factor_; }

    QLineEdit* xMin = nullptr;
    QLineEdit* xMax = nullptr;
    QComboBox* FunctionTypes = nullptr;
    TLineChart* Chart1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* Help = nullptr;

private:
    MediumDBItem& item_;
    double factor_ = 1;
};

class TItemListDBItemViewForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 211;
    TItemListDBItemViewForm(QWidget* owner, ItemListDBItem& item);

    QTreeWidget* Items = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* Help = nullptr;
};

// Registers the view windows as the items' ShowView.
void InstallDeviceItemViews();
