// The prompt box TInput: a one-line input over the window, opened by a
// menu command with a mode word. Enter hands the text to the mode's
// handler (registered by each area of the window); Esc closes the box.
#pragma once
#include <QLineEdit>

#include "engine/Prompt.h"

namespace miqor {

class FMain;

class PromptBox : public QLineEdit {
    Q_OBJECT
public:
    explicit PromptBox(FMain& w);
    PromptModes modes;

    // Opens the box at a point of the window's central widget, with the
    // text selected and a message in Lbl2.
    void open(const std::u16string& mode, const QString& text, const std::u16string& lbl2, QPoint at);
    void dismiss();  // hides the box, focus back to TFX, mode and Lbl2 cleared
    void enter();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    FMain& w_;
};

}  // namespace miqor
