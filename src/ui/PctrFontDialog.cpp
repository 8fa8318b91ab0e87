/*
 * A modal dialog for editing a FontChoice: family, size, four style flags and a colour, with a
 * live preview. The colour is kept in a member and picked through QColorDialog. Every change
 * rebuilds the preview from choice(). getFont runs the dialog and writes back only on OK.
 */
#include "ui/PctrFontDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace miqor {

// No widget holds the colour, so color_ carries it, starting from the given choice.
PctrFontDialog::PctrFontDialog(const FontChoice& p, QWidget* parent) : QDialog(parent), color_(p.color) {
    setWindowTitle(QStringLiteral("フォント"));
    setObjectName(QStringLiteral("PctrFontDialog"));
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    family_ = new QFontComboBox(this);
    family_->setObjectName(QStringLiteral("family"));
    family_->setCurrentFont(QFont(p.family));
    form->addRow(QStringLiteral("フォント名"), family_);
    size_ = new QDoubleSpinBox(this);
    size_->setObjectName(QStringLiteral("size"));
    // Sizes run from 1 to 1638 with one decimal.
    size_->setRange(1, 1638);
    size_->setDecimals(1);
    size_->setValue(p.size);
    form->addRow(QStringLiteral("サイズ"), size_);
    auto* styles = new QHBoxLayout;
    bold_ = new QCheckBox(QStringLiteral("太字"), this);
    italic_ = new QCheckBox(QStringLiteral("斜体"), this);
    underline_ = new QCheckBox(QStringLiteral("下線"), this);
    strike_ = new QCheckBox(QStringLiteral("取り消し線"), this);
    bold_->setChecked(p.bold);
    italic_->setChecked(p.italic);
    underline_->setChecked(p.underline);
    strike_->setChecked(p.strikeout);
    for (QCheckBox* c : {bold_, italic_, underline_, strike_}) {
        styles->addWidget(c);
        // Each style box refreshes the preview when toggled.
        connect(c, &QCheckBox::toggled, this, &PctrFontDialog::updatePreview);
    }
    form->addRow(QStringLiteral("スタイル"), styles);
    colorBtn_ = new QPushButton(this);
    colorBtn_->setObjectName(QStringLiteral("color"));
    connect(colorBtn_, &QPushButton::clicked, this, [this] {
        QColor c = QColorDialog::getColor(color_, this, QStringLiteral("色"));
        // An invalid colour means the colour dialog was cancelled, and the old colour stays.
        if (c.isValid()) {
            color_ = c;
            updatePreview();
        }
    });
    form->addRow(QStringLiteral("色"), colorBtn_);
    v->addLayout(form);
    preview_ = new QLabel(QStringLiteral("AaBbYyZz 123 あア亜"), this);
    preview_->setMinimumHeight(60);
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setAutoFillBackground(true);
    v->addWidget(preview_);
    auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(bb, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(bb, &QDialogButtonBox::rejected, this, &QDialog::reject);
    v->addWidget(bb);
    connect(family_, &QFontComboBox::currentFontChanged, this, &PctrFontDialog::updatePreview);
    connect(size_, &QDoubleSpinBox::valueChanged, this, &PctrFontDialog::updatePreview);
    // Sets the first preview and the colour button before the dialog is shown.
    updatePreview();
}

// The choice is read from the widgets on each call, so it always matches what is shown.
FontChoice PctrFontDialog::choice() const {
    FontChoice c;
    c.family = family_->currentFont().family();
    c.size = size_->value();
    c.bold = bold_->isChecked();
    c.italic = italic_->isChecked();
    c.underline = underline_->isChecked();
    c.strikeout = strike_->isChecked();
    c.color = color_;
    return c;
}

void PctrFontDialog::updatePreview() {
    FontChoice c = choice();
    QFont f(c.family);
    // The preview is capped at 48 pt so that it fits the label. choice() keeps the full size: 200
    // shows as 48 but is returned as 200.
    f.setPointSizeF(c.size > 48 ? 48 : c.size);
    f.setBold(c.bold);
    f.setItalic(c.italic);
    f.setUnderline(c.underline);
    f.setStrikeOut(c.strikeout);
    preview_->setFont(f);
    QPalette p = preview_->palette();
    p.setColor(QPalette::WindowText, color_);
    preview_->setPalette(p);
    // The button shows the colour as uppercase hex and is filled with it.
    colorBtn_->setText(color_.name(QColor::HexRgb).toUpper());
    QPalette bp = colorBtn_->palette();
    bp.setColor(QPalette::Button, color_);
    colorBtn_->setPalette(bp);
}

bool PctrFontDialog::getFont(FontChoice& inout, QWidget* parent) {
    PctrFontDialog d(inout, parent);
    // On cancel, inout is left unchanged.
    if (d.exec() != QDialog::Accepted) return false;
    inout = d.choice();
    return true;
}

}  // namespace miqor
