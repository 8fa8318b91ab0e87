// The graph area's part of the calculation window: the Graph menu, the
// position display under the mouse, the coordinate boxes TXYZ1 to TXYZ3,
// the colour and font dialogs and the line-width prompt mode.
#pragma once
#include <QObject>
#include <array>

class QAction;
class QLineEdit;
class QMenu;
class QMouseEvent;
class QWidget;

namespace miqor {

class FMain;
class Machine;
class GraphView;
class PromptBox;

class GraphUi : public QObject {
    Q_OBJECT
public:
    // Boxes, pointer and focus after the machine changed the graph area.
    void sync();
    explicit GraphUi(FMain& w);
    // Focus to TXYZ1 with its text selected when the boxes are shown.
    bool focusTXYZ1();
    std::array<QLineEdit*, 3> TXYZ{};

    // Menu actions (also used by tests).
    void GrfPtON();
    void GrfPtOFF();
    void GrfXYSet(int n);
    void GrfPtTxtOFF();
    void GrfShw(int which);
    void PctrFont();
    void PctrFntColor();
    void PctrBkColor();
    void RdrwSet(bool on);
    void PctrLnSzSrt();
    void VrblFntLinePctr();
    void mouseMove(QMouseEvent* e);
    void mousePress(QMouseEvent* e);

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    bool running() const;
    bool opBegin(bool idleOnly = false);
    void opEnd();
    // Runs the graph scale for the pointer; during a run the program's
    // scale and position are restored afterwards. False after a report.
    bool pointerScale();
    void restoreScale();
    void focusTFX();
    void flush();
    PromptBox* prompt() const;

    FMain& w_;
    Machine& m_;
    GraphView* view_;
    QAction *aRdrwOn_ = nullptr, *aRdrwOff_ = nullptr;
    bool keep_ = false;
    double kl_ = 0, kt_ = 0, kw_ = 0, kh_ = 0, kx_ = 0, ky_ = 0;
};

}  // namespace miqor
