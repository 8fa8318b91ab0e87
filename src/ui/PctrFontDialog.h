// Font dialog of the graph area: family, size, the four styles and the
// colour in one dialog (the platform's font dialog has no colour).
#pragma once
#include <QColor>
#include <QDialog>
#include <QFont>

class QFontComboBox;
class QDoubleSpinBox;
class QCheckBox;
class QPushButton;
class QLabel;

namespace miqor {

struct FontChoice {
    QString family;
    double size = 12;
    bool bold = false, italic = false, underline = false, strikeout = false;
    QColor color;
};

class PctrFontDialog : public QDialog {
    Q_OBJECT
public:
    explicit PctrFontDialog(const FontChoice& preset, QWidget* parent = nullptr);
    FontChoice choice() const;
    // Shows the dialog; false when it was cancelled.
    static bool getFont(FontChoice& inout, QWidget* parent);

private:
    void updatePreview();
    QFontComboBox* family_;
    QDoubleSpinBox* size_;
    QCheckBox *bold_, *italic_, *underline_, *strike_;
    QPushButton* colorBtn_;
    QLabel* preview_;
    QColor color_;
};

}  // namespace miqor
