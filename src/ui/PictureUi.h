// The pictures' part of the calculation window: the menu items and keys of
// the pictures, the floating additional picture box "AddPctrBx" (BxPctrV)
// over the graph area, its mouse actions, the picture prompts, the file
// dialogs and the mouse pointer moves.
#pragma once
#include <QObject>
#include <QWidget>
#include <functional>
#include <memory>

#include "graphics/Pixels.h"

class QKeyEvent;

namespace miqor {

class FMain;
class Machine;
class Pictures;
class QtPicturePlatform;
class PromptBox;

// BxPctrV: shows the additional box's image, without a border.
class AddPictureBox : public QWidget {
    Q_OBJECT
public:
    explicit AddPictureBox(QWidget* parent);
    std::function<void(QMouseEvent*)> onPress, onMove;
    void setPicture(std::shared_ptr<const Pixels> p);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    std::shared_ptr<const Pixels> pic_;
};

class PictureUi : public QObject {
    Q_OBJECT
public:
    explicit PictureUi(FMain& w);
    ~PictureUi() override;
    Pictures& pictures() { return *pictures_; }
    AddPictureBox* BxPctrV() const { return box_; }
    // The window's key preview: true when a picture key took the key.
    bool keys(QKeyEvent* k);
    // Runs an item by its real name, as its menu item or key does.
    bool act(const char* name);

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void place(bool image);
    void boxPress(QMouseEvent* e);
    void boxMove(QMouseEvent* e);
    PromptBox* prompt() const;
    void after();  // repaint after an item
    // Clicks on the lower message labels Lbl3 and Lbl4.
    void lowerLabelClick(bool right, bool alt);

    FMain& w_;
    Machine& m_;
    std::unique_ptr<QtPicturePlatform> platform_;
    std::unique_ptr<Pictures> pictures_;
    AddPictureBox* box_ = nullptr;
    bool pictureMode_ = false;  // the prompt box is open in a picture mode
    bool lbl3Line_ = false;     // Lbl3 showed the line's settings last
    int lbl4Shown_ = -1;        // the display Lbl4 showed last
};

}  // namespace miqor
